#include "tray_items/CustomIconDialog.h"

#include <string>
#include <string_view>
#include <vector>

#include "model/Presets.h"
#include "model/Text.h"
#include "model/Translation.h"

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

CustomIconDialog::CustomIconDialog(platform::Widgets& widgets, const Bookmark& bookmark)
    : iconText_(widgets.makeTextField(), trNoop("icon text")),
      iconAddress_(widgets.makeTextField(), trNoop("address")),
      // The field shows what the icon is made of: the icon text when there is one, else the
      // custom emoji, which could otherwise be neither seen nor removed here.
      iconTextIsEmoji_(!bookmark.sfSymbolName && bookmark.customEmoji) {
  alert_.message = tr("Change Custom Icon");
  alert_.informativeText = tr("Enter an Emoji, SF Symbol name, or an Icon URL:");
  alert_.buttons = {tr("Save"), tr("Cancel")};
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
  const auto addRow = [&](std::string_view text, const std::shared_ptr<platform::View>& control,
                          const std::shared_ptr<platform::Label>& note = nullptr) {
    auto label = widgets.makeLabel(std::string(text));
    label->setFont(kLabelFont);
    label->setLabelFor(control);
    // The control's own name as well, for readers that go by the name alone.
    control->setAccessibleName(std::string(text));
    control->setFixedSize(kControlSize.width, kControlSize.height);
    stack->addArrangedView(label);
    stack->addArrangedView(control);
    // A value too long for its field says so right under it.
    if (note) {
      stack->addArrangedView(note);
    }
  };

  iconText_.field()->setPlaceholder(tr("Leave empty to use URL or Favicon"));
  iconText_.show(widgets, iconTextIsEmoji_ ? bookmark.customEmoji : bookmark.sfSymbolName);
  addRow(tr("Emoji or SF Symbol (e.g. \xF0\x9F\x9A\x80, safari):"), iconText_.field(),  // 🚀
         iconText_.note());

  iconAddress_.field()->setPlaceholder("https://example.com/icon.svg");
  iconAddress_.show(widgets, bookmark.iconURL);
  addRow(tr("OR Icon URL (PNG/SVG):"), iconAddress_.field(), iconAddress_.note());

  sizeButton_ = widgets.makePopUpButton();
  std::vector<std::string> sizes;
  for (const IconSizePreset& preset : kEditorIconSizePresets) {
    sizes.push_back(tr(preset.label));
  }
  sizeButton_->setItems(std::move(sizes));
  // A size that is none of the rows leaves the list on its first row, "Small (13)".
  sizeButton_->selectItem(
      static_cast<int>(iconDialogSizeRow(bookmark.menubarIconSize).value_or(0)));
  shownSizeRow_ = sizeButton_->selectedIndex();
  addRow(tr("Icon Size:"), sizeButton_);
  return stack;
}

bool CustomIconDialog::isChanged() const {
  return iconText_.isChanged() || iconAddress_.isChanged() ||
         sizeButton_->selectedIndex() != shownSizeRow_;
}

void CustomIconDialog::applyTo(Bookmark& bookmark) const {
  // A field the user left alone keeps its stored value exactly, even one too long for the
  // field to have held it all.
  if (iconText_.isChanged()) {
    std::optional<std::string> entered = trimmedOrAbsent(iconText_.field()->text());
    if (iconTextIsEmoji_) {
      // The field showed the emoji and the user replaced it: the emoji goes, and what was
      // typed is the icon text as anywhere else (a symbol name, an emoji or a short text), so
      // that the icon is made of what the field now shows.
      bookmark.customEmoji.reset();
    }
    bookmark.sfSymbolName = std::move(entered);
  }
  if (iconAddress_.isChanged()) {
    // The address is stored unchecked; one that does not parse is passed over when shown.
    bookmark.iconURL = trimmedOrAbsent(iconAddress_.field()->text());
  }
  const int row = sizeButton_->selectedIndex();
  const std::size_t chosen =
      row >= 0 && static_cast<std::size_t>(row) < kEditorIconSizePresets.size()
          ? static_cast<std::size_t>(row)
          : 0;
  bookmark.menubarIconSize = kEditorIconSizePresets[chosen].size;
}

}  // namespace wrenlight
