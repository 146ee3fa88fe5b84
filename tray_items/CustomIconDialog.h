#pragma once

#include <memory>

#include "editor/StoredTextField.h"
#include "model/Bookmark.h"
#include "platform/Views.h"
#include "platform/Windows.h"

namespace wrenlight {

// The Change Custom Icon dialog of one bookmark: an alert whose accessory view holds the
// icon text (an emoji, a symbol name or a short text), the address of an icon picture and
// the icon size. It only shows and reads the fields; whoever runs it decides what to save.
class CustomIconDialog {
 public:
  static constexpr platform::Size kAccessorySize{300, 160};
  static constexpr platform::Size kControlSize{290, 24};

  // Fills the fields from `bookmark`.
  CustomIconDialog(platform::Widgets& widgets, const Bookmark& bookmark);
  CustomIconDialog(const CustomIconDialog&) = delete;
  CustomIconDialog& operator=(const CustomIconDialog&) = delete;

  // "Save" is the first button.
  const platform::Alert& alert() const { return alert_; }

  // Whether the user changed a field or the size: "Save" of an unchanged dialog stores nothing.
  bool isChanged() const;

  // Writes what the fields hold into `bookmark`, as "Save" of a changed dialog stores it: the
  // trimmed icon text and address (absent when nothing is left) and the chosen size. A field
  // the user did not change leaves its member as stored. The icon text field shows the custom
  // emoji when there is no icon text; cleared, it removes the emoji, and typed into, the
  // typed text becomes the icon text in the emoji's place.
  void applyTo(Bookmark& bookmark) const;

 private:
  std::shared_ptr<platform::View> makeAccessoryView(platform::Widgets& widgets,
                                                    const Bookmark& bookmark);

  platform::Alert alert_;
  StoredTextField iconText_;
  StoredTextField iconAddress_;
  // Whether the icon text field shows the custom emoji rather than the icon text.
  bool iconTextIsEmoji_;
  std::shared_ptr<platform::PopUpButton> sizeButton_;
  int shownSizeRow_ = -1;
};

}  // namespace wrenlight
