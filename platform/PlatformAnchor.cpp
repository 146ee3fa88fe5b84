// Gives the interface library an object file of its own, so that it builds even while every
// interface is header-only.
#include "platform/Menu.h"
