#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/EditTarget.h"

namespace wrenlight::gtk {

// Undo and redo for one GtkEntry, which has none of its own in GTK 3. It watches the
// entry's text and records the user's edits as steps: typing at one place up to the start
// of the next word is one step, so is a run of deletions, and so is each paste or cut
// (typing or pasting over a selection joins the deletion of the selection). Text set by
// the program is not an edit: `reset` forgets every step, as the text is then new. It is the
// entry's target for the undo and redo keys, which GTK leaves to it.
class EntryUndoStack : public EditTarget {
 public:
  explicit EntryUndoStack(GtkEntry* entry);
  ~EntryUndoStack() override;
  EntryUndoStack(const EntryUndoStack&) = delete;
  EntryUndoStack& operator=(const EntryUndoStack&) = delete;

  // Undo and redo; the entry's own key bindings do the rest.
  bool performEditCommand(platform::EditCommand command) override;

  bool canUndo() const { return !undoSteps_.empty(); }
  bool canRedo() const { return !redoSteps_.empty(); }
  // Both ring the bell when there is nothing to do.
  void undo();
  void redo();
  void reset();

  // Runs after an undo or redo has changed the text (the user's doing, so an edit).
  void setAppliedHandler(std::function<void()> handler) { onApplied_ = std::move(handler); }
  // True while an undo or redo replaces the text.
  bool isApplying() const { return applying_; }

 private:
  enum class Kind { Typing, Deleting, Other };
  struct Step {
    std::u32string before;
    std::u32string after;
    Kind kind = Kind::Other;
    // Where the next edit has to happen to continue this step.
    std::size_t end = 0;
    // Only removed text (a selection deleted or cut), which typing at the spot may join.
    bool pureDeletion = false;
    // Later edits may still join it; not after an undo or redo has come back to it.
    bool open = true;
  };

  static void onChanged(GtkEditable* editable, gpointer self);
  void recordChange();
  void apply(const std::u32string& text, const std::u32string& from);
  void endTurnLater();

  std::u32string currentText() const;

  GtkEntry* entry_;
  SignalConnection changed_;
  std::u32string text_;
  std::vector<Step> undoSteps_;
  std::vector<Step> redoSteps_;
  bool applying_ = false;
  // Set while the main loop is still in the turn that recorded the last step: the second
  // half of typing over a selection arrives in the same turn as the first.
  bool sameTurn_ = false;
  SourceId turnSource_;
  std::function<void()> onApplied_;
};

}  // namespace wrenlight::gtk
