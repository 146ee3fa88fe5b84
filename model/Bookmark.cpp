#include "model/Bookmark.h"

#include <functional>

namespace wrenlight {
namespace {

void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void combineValue(std::size_t& seed, const T& value) {
  combine(seed, std::hash<T>{}(value));
}

template <typename T>
void combineOptional(std::size_t& seed, const std::optional<T>& value) {
  combine(seed, value.has_value() ? 1 : 0);
  if (value) {
    combineValue(seed, *value);
  }
}

}  // namespace
}  // namespace wrenlight

std::size_t std::hash<wrenlight::Bookmark>::operator()(
    const wrenlight::Bookmark& b) const noexcept {
  using namespace wrenlight;
  std::size_t seed = 0;
  combineValue(seed, b.id);
  combineValue(seed, b.title);
  combineValue(seed, b.url);
  combineValue(seed, b.isPinned);
  combineValue(seed, b.isAddedToMenuBar);
  combineOptional(seed, b.iconURL);
  combineValue(seed, b.createdAt);
  combineOptional(seed, b.preferredWidth);
  combineOptional(seed, b.preferredHeight);
  combineValue(seed, b.shouldReloadOnOpen);
  combineValue(seed, b.isAlwaysOnTop);
  combineValue(seed, b.prefersDetached);
  combineValue(seed, b.openInSystemBrowser);
  combineOptional(seed, b.userAgent);
  combineOptional(seed, b.customEmoji);
  combineOptional(seed, b.sfSymbolName);
  combineOptional(seed, b.menubarIconSize);
  return seed;
}
