#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Views.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// The plain controls. Each records what it was told; the interaction methods act as the user
// would, and do nothing (answering false) where the user could not reach the control.

class FakeLabel : public platform::Label, public FakeView {
 public:
  explicit FakeLabel(std::string text) : text_(std::move(text)) {}
  void setText(std::string text) override { text_ = std::move(text); }
  std::string text() const override { return text_; }
  void setFont(platform::Font font) override { font_ = font; }
  void setTextColor(platform::TextColor color) override { textColor_ = color; }
  void setCentered(bool centered) override { centered_ = centered; }
  void setTruncatesTail(bool truncates) override { truncatesTail_ = truncates; }
  void setTrailingAligned(bool trailing) override { trailingAligned_ = trailing; }
  void setLabelFor(const std::shared_ptr<platform::View>& view) override { labelFor_ = view; }

  platform::Font font() const { return font_; }
  platform::TextColor textColor() const { return textColor_; }
  bool isCentered() const { return centered_; }
  bool truncatesTail() const { return truncatesTail_; }
  bool isTrailingAligned() const { return trailingAligned_; }
  // The view this label names, while it lives.
  std::shared_ptr<platform::View> labelFor() const { return labelFor_.lock(); }

 private:
  std::string text_;
  platform::Font font_;
  platform::TextColor textColor_ = platform::TextColor::Label;
  bool centered_ = false;
  bool truncatesTail_ = false;
  bool trailingAligned_ = false;
  std::weak_ptr<platform::View> labelFor_;
};

class FakeTextField : public platform::TextField, public FakeView {
 public:
  explicit FakeTextField(bool isSearchField) : isSearchField_(isSearchField) {}
  // Keeps at most kMaximumLength characters, as a GTK entry does.
  void setText(std::string text) override;
  std::string text() const override { return text_; }
  void setPlaceholder(std::string placeholder) override { placeholder_ = std::move(placeholder); }
  std::string placeholder() const override { return placeholder_; }
  void setFont(platform::Font font) override { font_ = font; }
  void setEditable(bool editable) override { editable_ = editable; }
  void setSubmitHandler(std::function<void()> handler) override { submit_ = std::move(handler); }
  void setChangeHandler(std::function<void()> handler) override { change_ = std::move(handler); }
  void setEndEditingHandler(std::function<void()> handler) override {
    endEditing_ = std::move(handler);
  }
  void focus() override { ++focusCount_; }

  bool isSearchField() const { return isSearchField_; }
  bool isEditable() const { return editable_; }
  platform::Font font() const { return font_; }
  int focusCount() const { return focusCount_; }

  // The user replaces the text with `text` (cut to kMaximumLength characters, as pasting into
  // a GTK entry cuts it): the change handler runs once.
  bool typeText(std::string text);
  // The user presses Return in the field.
  bool submit();
  // The user moves on from the field to another control.
  void leave();

 private:
  bool isSearchField_;
  std::string text_;
  std::string placeholder_;
  platform::Font font_;
  bool editable_ = true;
  std::function<void()> submit_;
  std::function<void()> change_;
  std::function<void()> endEditing_;
  int focusCount_ = 0;
};

class FakeButton : public platform::Button, public FakeView {
 public:
  explicit FakeButton(std::string title) : title_(std::move(title)) {}
  void setTitle(std::string title) override { title_ = std::move(title); }
  std::string title() const override { return title_; }
  void setImage(std::shared_ptr<platform::Image> image) override { image_ = std::move(image); }
  std::shared_ptr<platform::Image> image() const override { return image_; }
  void setStyle(platform::ButtonStyle style) override { style_ = style; }
  void setFont(platform::Font font) override { font_ = font; }
  void setTextColor(platform::TextColor color) override { textColor_ = color; }
  void setClickHandler(std::function<void()> handler) override { click_ = std::move(handler); }

  platform::ButtonStyle style() const { return style_; }
  platform::Font font() const { return font_; }
  platform::TextColor textColor() const { return textColor_; }
  // "symbol pin.fill", "none", ... (see describe() in FakeImages.h).
  std::string imageDescription() const;

  bool click();

 private:
  std::string title_;
  std::shared_ptr<platform::Image> image_;
  platform::ButtonStyle style_ = platform::ButtonStyle::Rounded;
  platform::Font font_;
  platform::TextColor textColor_ = platform::TextColor::Label;
  std::function<void()> click_;
};

class FakeCheckBox : public platform::CheckBox, public FakeView {
 public:
  explicit FakeCheckBox(std::string title) : title_(std::move(title)) {}
  void setTitle(std::string title) override { title_ = std::move(title); }
  std::string title() const override { return title_; }
  void setChecked(bool checked) override { checked_ = checked; }
  bool isChecked() const override { return checked_; }
  void setToggleHandler(std::function<void()> handler) override { toggle_ = std::move(handler); }

  // The user clicks the box: it flips, then the handler runs.
  bool toggle();

 private:
  std::string title_;
  bool checked_ = false;
  std::function<void()> toggle_;
};

// Selects the first item whenever it is given items, as a pop-up button shows one.
class FakePopUpButton : public platform::PopUpButton, public FakeView {
 public:
  void setItems(std::vector<std::string> titles) override;
  std::vector<std::string> items() const override { return items_; }
  void selectItem(int index) override;
  int selectedIndex() const override { return selected_; }
  void setSelectionHandler(std::function<void()> handler) override {
    selection_ = std::move(handler);
  }

  std::optional<std::string> selectedTitle() const;
  // The user picks an item: it is selected, then the handler runs.
  bool choose(int index);
  bool choose(const std::string& title);

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
  std::function<void()> selection_;
};

class FakeSpinner : public platform::Spinner, public FakeView {
 public:
  void startAnimation() override;
  void stopAnimation() override { animating_ = false; }
  bool isAnimating() const override { return animating_; }
  int startCount() const { return startCount_; }

 private:
  bool animating_ = false;
  int startCount_ = 0;
};

class FakeImageView : public platform::ImageView, public FakeView {
 public:
  void setImage(std::shared_ptr<platform::Image> image) override { image_ = std::move(image); }
  std::shared_ptr<platform::Image> image() const override { return image_; }

 private:
  std::shared_ptr<platform::Image> image_;
};

class FakeSeparator : public platform::Separator, public FakeView {};

class FakeDragStrip : public platform::DragStrip, public FakeView {
 public:
  explicit FakeDragStrip(platform::Cursor cursor) : cursor_(cursor) {}
  platform::Cursor cursor() const override { return cursor_; }
  void setPressHandler(std::function<void(platform::Point)> handler) override {
    press_ = std::move(handler);
  }
  void setDragHandler(std::function<void(platform::Point)> handler) override {
    drag_ = std::move(handler);
  }

  // The primary button goes down at, or the pointer drags to, `screenLocation`.
  bool press(platform::Point screenLocation);
  bool drag(platform::Point screenLocation);

 private:
  platform::Cursor cursor_;
  std::function<void(platform::Point)> press_;
  std::function<void(platform::Point)> drag_;
};

}  // namespace wrenlight::fake
