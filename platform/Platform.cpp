#include "platform/Platform.h"

// The interfaces are all abstract; this file gives their library an object of its own and
// checks that every header compiles on its own terms.
