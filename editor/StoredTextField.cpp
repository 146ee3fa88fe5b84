#include "editor/StoredTextField.h"

#include <utility>

#include "model/Text.h"
#include "model/Translation.h"

namespace wrenlight {

StoredTextField::StoredTextField(std::shared_ptr<platform::TextField> field,
                                 std::string_view subject)
    : field_(std::move(field)), subject_(subject) {}

void StoredTextField::show(platform::Widgets& widgets, std::optional<std::string> stored) {
  stored_ = std::move(stored);
  const std::string_view text = stored_ ? std::string_view(*stored_) : std::string_view();
  field_->setText(std::string(text));
  // What the field holds now, cut or not, is what the user's edits are measured against.
  shown_ = field_->text();
  const bool fits =
      firstCodePoints(text, platform::TextField::kMaximumLength).size() == text.size();
  if (fits) {
    note_.reset();
    return;
  }
  note_ = widgets.makeLabel(
      // TRANSLATORS: %s is what the field holds: "title", "address" or "icon text".
      formatText(tr("This %s is too long to edit here; it is kept as it is"), {tr(subject_)}));
  note_->setFont({11, platform::FontWeight::Regular});
  note_->setTextColor(platform::TextColor::SecondaryLabel);
}

}  // namespace wrenlight
