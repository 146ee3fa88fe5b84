#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace wrenlight::gtk {

// A private folder of symbolic icons made from downloaded SVG template images. A panel draws
// an icon it looks up by name in its own colour when the name ends in "-symbolic", which is
// what a template image asks for; pixels drawn here could only guess that colour. Files are
// named after their content, so one picture is written once however many items show it.
class TemplateIconFolder {
 public:
  // `path` is created when the first icon is written.
  explicit TemplateIconFolder(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  struct Icon {
    // A folder of its own for each picture: a panel's icon theme looks a folder over when it
    // is added to its search path, and might not notice a file that appears in one it knows.
    std::string folder;
    std::string name;
  };

  // Where `svg` can be looked up as a symbolic icon, its file written first (atomically, so a
  // panel never reads half of it) when it is not there yet. Empty when it cannot be written.
  Icon iconFor(std::string_view svg) const;

  // `$XDG_RUNTIME_DIR/wrenlight/tray-icons`, which goes with the session; the user's cache
  // folder where there is no runtime folder.
  static std::string defaultPath();

 private:
  std::string path_;
};

}  // namespace wrenlight::gtk
