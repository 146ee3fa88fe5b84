#include "menubar_items/CustomIconDialog.h"

#include <string>
#include <string_view>
#include <vector>

#include "model/Presets.h"
#include "model/Text.h"

namespace wrenlight {

namespace {

constexpr platform::Font kLabelFont{11, platform::FontWeight::Medium};

std::optional<std::string> trimmedOrAbsent(std::string_view text) {
  std::string trimmed = trimWhitespaceAndNewlines(text);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  return trimmed;
}

}  // namespace

CustomIconDialog::CustomIconDialog(platform::Widgets& widgets, const Bookmark& bookmark) {
  alert_.message = "Change Custom Icon";
  alert_.informativeText = "Enter an Emoji, SF Symbol name, or an Icon URL:";
  alert_.buttons = {"Save", "Cancel"};
  alert_.accessoryView = makeAccessoryView(widgets, bookmark);
}

std::shared_ptr<platform::View> CustomIconDialog::makeAccessoryView(platform::Widgets& widgets,
                                                                    const Bookmark& bookmark) {
  auto stack = widgets.makeStack(platform::Orientation::Vertical);
  stack->setSpacing(8);
  stack->setAlignment(platform::Alignment::Leading);
  stack->setInsets(platform::Insets{5, 5, 5, 5});
  stack->setFrameSize(kAccessorySize);

  // Each label sits above the control it names, for a screen reader too.
  const auto addRow = [&](std::string_view text, const std::shared_ptr<platform::View>& control) {
    auto label = widgets.makeLabel(std::string(text));
    label->setFont(kLabelFont);
    label->setLabelFor(control);
    // The control's own name as well, for readers that go by the name alone.
    control->setAccessibleName(std::string(text));
    control->setFixedSize(kControlSize.width, kControlSize.height);
    stack->addArrangedView(label);
    stack->addArrangedView(control);
  };

  iconTextField_ = widgets.makeTextField();
  iconTextField_->setPlaceholder("Leave empty to use URL or Favicon");
  iconTextField_->setText(bookmark.sfSymbolName.value_or(""));
  addRow("Emoji or SF Symbol (e.g. \xF0\x9F\x9A\x80, safari):", iconTextField_);  // 🚀

  iconAddressField_ = widgets.makeTextField();
  iconAddressField_->setPlaceholder("https://example.com/icon.svg");
  iconAddressField_->setText(bookmark.iconURL.value_or(""));
  addRow("OR Icon URL (PNG/SVG):", iconAddressField_);

  sizeButton_ = widgets.makePopUpButton();
  std::vector<std::string> sizes;
  for (const IconSizePreset& preset : kEditorIconSizePresets) {
    sizes.emplace_back(preset.label);
  }
  sizeButton_->setItems(std::move(sizes));
  // A size that is none of the rows leaves the list on its first row, "Small (13)".
  sizeButton_->selectItem(
      static_cast<int>(iconDialogSizeRow(bookmark.menubarIconSize).value_or(0)));
  addRow("Icon Size:", sizeButton_);
  return stack;
}

void CustomIconDialog::applyTo(Bookmark& bookmark) const {
  bookmark.sfSymbolName = trimmedOrAbsent(iconTextField_->text());
  // The address is stored unchecked; one that does not parse is passed over when shown.
  bookmark.iconURL = trimmedOrAbsent(iconAddressField_->text());
  const int row = sizeButton_->selectedIndex();
  const std::size_t chosen =
      row >= 0 && static_cast<std::size_t>(row) < kEditorIconSizePresets.size()
          ? static_cast<std::size_t>(row)
          : 0;
  bookmark.menubarIconSize = kEditorIconSizePresets[chosen].size;
}

}  // namespace wrenlight
