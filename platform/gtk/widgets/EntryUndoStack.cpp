/*
 * Turns the "changed" signals of one entry into undo steps that hold the whole text before and
 * after. The signal says only that the text changed, so recordChange compares the new text with
 * text_, the last text seen, and either extends the newest step or adds one. undo and redo move a
 * step between the two stacks and let apply put its text back, with applying_ set so that the
 * replacement is not recorded as an edit. Text is kept as code points, so that its indexes match
 * the character positions GTK uses for the caret.
 */
#include "platform/gtk/widgets/EntryUndoStack.h"

#include <algorithm>

namespace wrenlight::gtk {
namespace {

// Enough for any single-line field; the oldest steps go first.
constexpr std::size_t kMaxSteps = 100;

// A null pointer gives an empty string, like empty text.
std::u32string toUtf32(const char* text) {
  std::u32string result;
  for (const char* p = text; p && *p; p = g_utf8_next_char(p)) {
    result.push_back(static_cast<char32_t>(g_utf8_get_char(p)));
  }
  return result;
}

std::string toUtf8(const std::u32string& text) {
  std::string result;
  for (char32_t c : text) {
    char buffer[6];
    const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    result.append(buffer, static_cast<std::size_t>(length));
  }
  return result;
}

bool isSpace(char32_t c) {
  return g_unichar_isspace(static_cast<gunichar>(c));
}

struct Difference {
  std::size_t position = 0;
  std::u32string removed;
  std::u32string inserted;
};

// Finds the one stretch that differs, by cutting off the common start and then the common end. The
// end may not reach into the start, hence the limit of shorter - prefix: from "aa" to "aaa" the
// prefix is 2 and the suffix 0, which gives "a" inserted at 2. Within a run of equal characters
// the place is thus the latest possible one, wherever the caret was.
Difference difference(const std::u32string& from, const std::u32string& to) {
  std::size_t prefix = 0;
  const std::size_t shorter = std::min(from.size(), to.size());
  while (prefix < shorter && from[prefix] == to[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < shorter - prefix &&
         from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix]) {
    ++suffix;
  }
  return {prefix, from.substr(prefix, from.size() - prefix - suffix),
          to.substr(prefix, to.size() - prefix - suffix)};
}

}  // namespace

// currentText reads entry_, which is declared before text_ and so is already set.
EntryUndoStack::EntryUndoStack(GtkEntry* entry) : entry_(entry), text_(currentText()) {
  changed_ =
      SignalConnection(entry, g_signal_connect(entry, "changed", G_CALLBACK(onChanged), this));
  attachTo(GTK_WIDGET(entry));
}

// The idle source and the signal both carry a pointer to this object, so both end before it does.
EntryUndoStack::~EntryUndoStack() {
  turnSource_.reset();
  changed_.disconnect();
  detachFrom(GTK_WIDGET(entry_));
}

bool EntryUndoStack::performEditCommand(platform::EditCommand command) {
  switch (command) {
    case platform::EditCommand::Undo:
      undo();
      return true;
    case platform::EditCommand::Redo:
      redo();
      return true;
    case platform::EditCommand::Cut:
    case platform::EditCommand::Copy:
    case platform::EditCommand::Paste:
    case platform::EditCommand::SelectAll:
      break;
  }
  return false;
}

std::u32string EntryUndoStack::currentText() const {
  return toUtf32(gtk_entry_get_text(entry_));
}

void EntryUndoStack::onChanged(GtkEditable*, gpointer self) {
  static_cast<EntryUndoStack*>(self)->recordChange();
}

void EntryUndoStack::recordChange() {
  std::u32string text = currentText();
  // An undo or redo is putting text back: only the text to compare with moves on.
  if (applying_) {
    text_ = std::move(text);
    return;
  }
  const Difference change = difference(text_, text);
  if (change.removed.empty() && change.inserted.empty()) {
    return;
  }
  Kind kind = Kind::Other;
  if (change.removed.empty() && change.inserted.size() == 1) {
    kind = Kind::Typing;
  } else if (change.inserted.empty() && change.removed.size() == 1) {
    kind = Kind::Deleting;
  }
  // The texts in the redo steps follow from the state before this edit, so they no longer fit.
  redoSteps_.clear();

  Step* last = undoSteps_.empty() || !undoSteps_.back().open ? nullptr : &undoSteps_.back();
  bool joined = false;
  // With "b" selected in "abc", typing x first gives "ac" (a pure deletion, end 1) and then "axc"
  // (an insertion at 1). The step keeps "abc" as its before text and ends at 2, so one undo brings
  // the selection back.
  if (last && sameTurn_ && last->pureDeletion && change.removed.empty() &&
      change.position == last->end) {
    // Typing or pasting over a selection: one step with the deletion.
    last->kind = kind;
    last->end = change.position + change.inserted.size();
    last->pureDeletion = false;
    joined = true;
  } else if (last && kind == Kind::Typing && last->kind == Kind::Typing &&
             change.position == last->end) {
    // A new word starts a new step, so that undo takes back one word at a time.
    const bool wordStarts =
        !isSpace(change.inserted[0]) && change.position > 0 && isSpace(text[change.position - 1]);
    // In "ab cd" the space still joins "ab"; the "c" at 3 follows a space and starts the next
    // step.
    if (!wordStarts) {
      last->end = change.position + 1;
      joined = true;
    }
  } else if (last && kind == Kind::Deleting && last->kind == Kind::Deleting &&
             (change.position + 1 == last->end || change.position == last->end)) {
    // Backspace moves left one character at a time; Delete stays where it is.
    last->end = change.position;
    // Backspacing from the end of "abcd" removes at 3, then at 2, and 2 + 1 is the previous end.
    joined = true;
  }
  if (joined) {
    // The before text stays as it was, so undo skips back over the whole joined run.
    last->after = text;
  } else {
    Step step;
    step.before = text_;
    step.after = text;
    step.kind = kind;
    step.end = kind == Kind::Typing ? change.position + 1 : change.position;
    step.pureDeletion = change.inserted.empty();
    undoSteps_.push_back(std::move(step));
    if (undoSteps_.size() > kMaxSteps) {
      undoSteps_.erase(undoSteps_.begin());
    }
  }
  text_ = std::move(text);
  endTurnLater();
}

void EntryUndoStack::endTurnLater() {
  // A source that is already waiting serves later changes of the same turn too.
  sameTurn_ = true;
  if (turnSource_) {
    return;
  }
  // Runs once the main loop has finished what it is doing now (the key press or paste
  // that made the change); the source is removed with the stack.
  turnSource_.startIdle(
      [](gpointer self) -> gboolean {
        auto* stack = static_cast<EntryUndoStack*>(self);
        stack->sameTurn_ = false;
        // The source ends by its return value, so its handle is given up here; the next change can
        // then start a new one.
        stack->turnSource_.forget();
        return G_SOURCE_REMOVE;
      },
      this, G_PRIORITY_HIGH);
}

void EntryUndoStack::undo() {
  if (undoSteps_.empty() || !gtk_editable_get_editable(GTK_EDITABLE(entry_))) {
    gtk_widget_error_bell(GTK_WIDGET(entry_));
    return;
  }
  // Taken off before apply runs, because apply closes whatever step is then on top.
  Step step = std::move(undoSteps_.back());
  undoSteps_.pop_back();
  apply(step.before, step.after);
  redoSteps_.push_back(std::move(step));
}

void EntryUndoStack::redo() {
  if (redoSteps_.empty() || !gtk_editable_get_editable(GTK_EDITABLE(entry_))) {
    gtk_widget_error_bell(GTK_WIDGET(entry_));
    return;
  }
  Step step = std::move(redoSteps_.back());
  redoSteps_.pop_back();
  apply(step.after, step.before);
  step.open = false;
  undoSteps_.push_back(std::move(step));
}

// Call it after the program has set the text: the step recorded for that change is dropped and the
// new text becomes the one to compare with.
void EntryUndoStack::reset() {
  undoSteps_.clear();
  redoSteps_.clear();
  text_ = currentText();
  sameTurn_ = false;
}

void EntryUndoStack::apply(const std::u32string& text, const std::u32string& from) {
  applying_ = true;
  gtk_entry_set_text(entry_, toUtf8(text).c_str());
  text_ = text;
  applying_ = false;
  sameTurn_ = false;
  if (!undoSteps_.empty()) {
    undoSteps_.back().open = false;
  }
  // The caret goes to the end of what came back, where the user will look for it.
  const Difference change = difference(from, text);
  // Undoing the deletion of "b" from "abc" inserts one character at 1, so the caret goes to 2.
  gtk_editable_set_position(GTK_EDITABLE(entry_),
                            static_cast<gint>(change.position + change.inserted.size()));
  if (onApplied_) {
    onApplied_();
  }
}

}  // namespace wrenlight::gtk
