#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"
#include "platform/gtk/widgets/EntryUndoStack.h"

namespace wrenlight::gtk {

// A single-line text field over GtkEntry, or a search field over GtkSearchEntry. Besides
// GTK's own cut, copy, paste and select-all keys it has an undo history, which the main
// menu's undo (Ctrl+Z) and redo (Shift+Ctrl+Z) keys reach when the entry itself has not
// used them. Text set by the program is not an edit: it fires no change handler and clears
// the undo history.
class DesktopTextField : public platform::TextField, public DesktopView {
 public:
  // A field given a fixed height: the theme's minimum height and vertical padding give way,
  // so that the field is as high as asked.
  static constexpr char kFixedHeightStyleClass[] = "wrenlight-fixed-height";

  enum class Kind { Plain, Search };
  explicit DesktopTextField(Kind kind = Kind::Plain);
  ~DesktopTextField() override;

  void setFixedSize(std::optional<double> width, std::optional<double> height) override;

  void setText(std::string text) override;
  std::string text() const override;
  void setPlaceholder(std::string placeholder) override;
  std::string placeholder() const override;
  void setFont(platform::Font font) override;
  void setEditable(bool editable) override;
  void setSubmitHandler(std::function<void()> handler) override;
  void setChangeHandler(std::function<void()> handler) override;
  void setEndEditingHandler(std::function<void()> handler) override;
  void focus() override;

  EntryUndoStack& undoStack() { return *undo_; }

 private:
  GtkEntry* entry() const { return GTK_ENTRY(widget()); }
  static void onActivate(GtkEntry* entry, gpointer self);
  static void onChanged(GtkEditable* editable, gpointer self);
  static void onFocusMoved(GObject* entry, GParamSpec* property, gpointer self);
  void userChanged();
  void fitPlaceholder();

  std::unique_ptr<EntryUndoStack> undo_;
  // The width the field was given, which it keeps unless its placeholder needs more.
  std::optional<double> givenWidth_;
  SignalConnection activate_;
  SignalConnection changed_;
  SignalConnection focusMoved_;
  std::function<void()> onSubmit_;
  std::function<void()> onChange_;
  std::function<void()> onEndEditing_;
  bool settingText_ = false;
};

}  // namespace wrenlight::gtk
