#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Views.h"

namespace wrenlight {

// A dialog's text field that shows a stored value and tells whether the user changed it.
//
// A field holds at most platform::TextField::kMaximumLength characters, so a longer value is
// shown cut; taking the field's text back would store the cut text without a word. A field the
// user did not change gives the stored value back as it was, and a value that does not fit
// gets a note under the field saying so. "Changed" is measured against the text the dialog
// put in, not against the stored value: a cut value is not a change.
class StoredTextField {
 public:
  // `subject` names the value in the note: "address", "title", "icon text", in English and
  // marked for translation (trNoop); the note shows it translated.
  StoredTextField(std::shared_ptr<platform::TextField> field, std::string_view subject);

  // Puts `stored` into the field (none: empty), as much of it as fits.
  void show(platform::Widgets& widgets, std::optional<std::string> stored);

  const std::shared_ptr<platform::TextField>& field() const { return field_; }
  // The note to show under the field; none when the value fits.
  const std::shared_ptr<platform::Label>& note() const { return note_; }

  bool isChanged() const { return field_->text() != shown_; }
  // The value `show` was given: what an unchanged field stands for.
  const std::optional<std::string>& stored() const { return stored_; }

 private:
  std::shared_ptr<platform::TextField> field_;
  std::string subject_;
  std::optional<std::string> stored_;
  std::string shown_;
  std::shared_ptr<platform::Label> note_;
};

}  // namespace wrenlight
