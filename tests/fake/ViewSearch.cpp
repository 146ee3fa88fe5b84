/*
 * Supplies the predicates and the tree walk that the findViews templates combine. Each predicate
 * owns a copy of the value it compares with and tests the view's platform type by dynamic_cast,
 * except the tooltip one, which asks the view directly. A view of an unsuitable type simply does
 * not match.
 */
#include "tests/fake/ViewSearch.h"

#include "tests/fake/FakeImages.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// Compares the whole text, so "Name" does not match a label reading "Name:".
ViewMatch withText(std::string text) {
  return [text = std::move(text)](const platform::View& view) {
    if (const auto* label = dynamic_cast<const platform::Label*>(&view)) {
      return label->text() == text;
    }
    if (const auto* field = dynamic_cast<const platform::TextField*>(&view)) {
      return field->text() == text;
    }
    return false;
  };
}

ViewMatch withTitle(std::string title) {
  return [title = std::move(title)](const platform::View& view) {
    if (const auto* button = dynamic_cast<const platform::Button*>(&view)) {
      return button->title() == title;
    }
    if (const auto* checkBox = dynamic_cast<const platform::CheckBox*>(&view)) {
      return checkBox->title() == title;
    }
    return false;
  };
}

ViewMatch withPlaceholder(std::string placeholder) {
  return [placeholder = std::move(placeholder)](const platform::View& view) {
    const auto* field = dynamic_cast<const platform::TextField*>(&view);
    return field && field->placeholder() == placeholder;
  };
}

ViewMatch withToolTip(std::string toolTip) {
  return [toolTip = std::move(toolTip)](const platform::View& view) {
    return view.toolTip() == toolTip;
  };
}

ViewMatch withSymbol(platform::Symbol symbol) {
  return [symbol](const platform::View& view) {
    if (const auto* button = dynamic_cast<const platform::Button*>(&view)) {
      return isSymbol(button->image(), symbol);
    }
    if (const auto* imageView = dynamic_cast<const platform::ImageView*>(&view)) {
      return isSymbol(imageView->image(), symbol);
    }
    return false;
  };
}

namespace {

// Adds a view before its children, which is why findView returns an outer match ahead of one
// nested in it. A view that is not a fake is listed but not entered, and null children are
// skipped.
void collect(platform::View* view, std::vector<platform::View*>& into) {
  into.push_back(view);
  if (const FakeView* fake = FakeView::from(view)) {
    for (const auto& child : fake->children()) {
      if (child) {
        collect(child.get(), into);
      }
    }
  }
}

}  // namespace

std::vector<platform::View*> viewTree(const platform::View* root) {
  std::vector<platform::View*> views;
  if (root) {
    // The const is cast away because the result hands out mutable views; the walk itself changes
    // none.
    collect(const_cast<platform::View*>(root), views);
  }
  return views;
}

}  // namespace wrenlight::fake
