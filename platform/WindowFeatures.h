#pragma once

#include <optional>
#include <string_view>

namespace wrenlight::platform {

// What a page asked of a window it opens with window.open, from the features text it gave
// ("width=420,height=520", "popup").
struct WindowFeatures {
  // The size of the new window's page, in points, where the page gave one.
  std::optional<double> width;
  std::optional<double> height;
  // A small window without a browser's bars is asked for: "popup", or any features that do
  // not ask for the location bar and tool bar (the web's own rule for popups).
  bool popup = false;
  // "noopener" or "noreferrer": the new page is to have no opener.
  bool noopener = false;
  friend bool operator==(const WindowFeatures&, const WindowFeatures&) = default;
};

// Reads a features text the way browsers do: names and values split at commas, spaces,
// tabs, line breaks and "=", names without case; a bare name means "yes"; "yes", "true" and a
// number other than 0 are yes. Sizes are whole numbers, as the leading digits of the value
// read them; a size that is not a number at all is not given.
WindowFeatures parseWindowFeatures(std::string_view text);

}  // namespace wrenlight::platform
