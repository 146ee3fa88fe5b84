#pragma once

namespace wrenlight::platform {

// The symbols the program itself shows: in the toolbar, in menus and on the bookmark rows'
// switches. Each backend draws every one of them; a symbol a user names by text (a
// bookmark's icon text) goes through Images::symbolNamed instead.
enum class Symbol {
  Globe,
  Browser,
  BrowserFilled,
  ChevronLeft,
  ChevronRight,
  House,
  ArrowClockwise,
  ArrowClockwiseCircle,
  ArrowClockwiseCircleFilled,
  Pin,
  PinFilled,
  PlusCircle,
  MinusCircle,
  Star,
  LockShield,
  LockShieldFilled,
  WindowOnRectangle,
  WindowOnRectangleFilled,
  SquareAndPencil,
  Trash,
};

}  // namespace wrenlight::platform
