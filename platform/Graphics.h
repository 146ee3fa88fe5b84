#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/Symbol.h"

namespace wrenlight::platform {

enum class FontWeight { Regular, Medium, Bold };

// The desktop's user-interface font at a size in points.
struct Font {
  double size = 13;
  FontWeight weight = FontWeight::Regular;
  friend bool operator==(const Font&, const Font&) = default;
};

// Text colours by role, so that they follow the desktop's theme.
enum class TextColor { Label, SecondaryLabel, Link, SystemRed };

enum class Cursor { Arrow, ResizeLeftRight, ResizeUpDown };

// A mark drawn on the lower right corner of a picture: a small filled circle with `text` in
// it (a count: "3", "99+"), or, without text, a plain dot.
struct Badge {
  std::string text;
  friend bool operator==(const Badge&, const Badge&) = default;
};

// A picture. A template image is only a shape: the desktop draws it in the colour of the
// place it is shown in (a panel's foreground, a button's label).
class Image {
 public:
  virtual ~Image() = default;
  virtual Size size() const = 0;
  virtual void setSize(Size size) = 0;
  virtual bool isTemplate() const = 0;
  virtual void setTemplate(bool isTemplate) = 0;
};

class Images {
 public:
  virtual ~Images() = default;

  // An image the program ships, by name ("AppStatusBarIcon"); none when it has no such image.
  virtual std::shared_ptr<Image> named(std::string_view name) = 0;
  // One of the program's own symbols, drawn at a point size and weight; none only when the
  // desktop cannot draw it (an icon theme without the icon).
  virtual std::shared_ptr<Image> symbol(Symbol symbol, double pointSize = 13,
                                        FontWeight weight = FontWeight::Regular) = 0;
  // A symbol named by text a user typed ("globe", "star.fill", or a name the desktop's icon
  // theme knows), drawn at a point size and weight; none when no symbol has that name.
  virtual std::shared_ptr<Image> symbolNamed(std::string_view name, double pointSize = 13,
                                             FontWeight weight = FontWeight::Regular) = 0;
  // An image from encoded bytes (PNG, JPEG, SVG, ICO, ...); none when they are not an image.
  virtual std::shared_ptr<Image> decode(std::string_view bytes) = 0;
  // The program's own icon, as shown in the about window.
  virtual std::shared_ptr<Image> applicationIcon() = 0;
};

}  // namespace wrenlight::platform
