#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenlight::platform {

// The longest Id a tray item is given; panels file Ids in their settings.
inline constexpr std::size_t kTrayItemIdLimit = 128;

// The Id a tray item shows the desktop for a status item's stable id. Bookmark ids may be any
// text from an imported file, while panels use the Id as a settings key and bus tools expect
// plain names: letters, digits and '-' stay as they are (so "wrenlight-<UUID>" is unchanged),
// every other byte becomes '_' and two hex digits. An Id that would be longer than the limit
// keeps its start and ends in a hash of the whole stable id, so different ids stay apart.
std::string trayItemId(std::string_view stableId);

}  // namespace wrenlight::platform
