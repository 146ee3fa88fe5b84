#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Symbol.h"
#include "platform/Views.h"

namespace wrenlight::fake {

// Finding views in a tree of fake views, the way a test names what the user sees: "the button
// titled Import", "the field whose placeholder is Name".
using ViewMatch = std::function<bool(const platform::View&)>;

// A label's or a text field's text.
ViewMatch withText(std::string text);
// A button's or a check box's title.
ViewMatch withTitle(std::string title);
ViewMatch withPlaceholder(std::string placeholder);
ViewMatch withToolTip(std::string toolTip);
// A button or image view showing one of the program's symbols.
ViewMatch withSymbol(platform::Symbol symbol);

// `root` and every view inside it, depth first, children in their container's order.
std::vector<platform::View*> viewTree(const platform::View* root);

template <typename T = platform::View>
std::vector<T*> findViews(const platform::View* root, const ViewMatch& match = {}) {
  std::vector<T*> found;
  for (platform::View* view : viewTree(root)) {
    if (auto* typed = dynamic_cast<T*>(view); typed && (!match || match(*view))) {
      found.push_back(typed);
    }
  }
  return found;
}

template <typename T = platform::View>
std::vector<T*> findViews(const std::shared_ptr<platform::View>& root,
                          const ViewMatch& match = {}) {
  return findViews<T>(root.get(), match);
}

// The first match, or null.
template <typename T = platform::View>
T* findView(const platform::View* root, const ViewMatch& match = {}) {
  auto found = findViews<T>(root, match);
  return found.empty() ? nullptr : found.front();
}

template <typename T = platform::View>
T* findView(const std::shared_ptr<platform::View>& root, const ViewMatch& match = {}) {
  return findView<T>(root.get(), match);
}

}  // namespace wrenlight::fake
