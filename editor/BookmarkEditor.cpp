/*
 * Shows the modal form for a bookmark and turns its controls into a `BookmarkEdit`.
 * `showBookmarkDialog` makes an `EditorDialog`, which builds, fills and lays out its controls, and
 * hands its alert to the platform. The response handler shares ownership of that object and reads
 * the controls through `entered` when the first button was pressed. Text fields go through
 * `StoredTextField`, so that an untouched one yields its stored value; the pop-ups are read by row
 * number, which ties them to the order of the preset tables.
 */
#include "editor/BookmarkEditor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/ClosureHandler.h"
#include "editor/StoredTextField.h"
#include "model/Presets.h"
#include "model/Text.h"
#include "model/Translation.h"

namespace wrenlight {
namespace {

// The width is that of a field plus the inset on both sides: 330 + 10 + 10 = 350.
constexpr platform::Size kAccessorySize{350, 300};
constexpr double kFieldWidth = 330;
constexpr double kFieldHeight = 24;
constexpr double kRowSpacing = 8;
constexpr double kInset = 10;

// These stay untranslated here; `rowLabel`, `field` and `popUp` run them through `tr`, so one
// constant serves both as the visible label and as the control's accessible name.
constexpr std::string_view kTitleLabel = trNoop("Title:");
constexpr std::string_view kURLLabel = trNoop("URL:");
constexpr std::string_view kIconTextLabel =
    trNoop("Custom Icon: Emoji(\xF0\x9F\x9A\x80), SF Symbol(safari), or Text (WB):");
constexpr std::string_view kIconURLLabel = trNoop("OR Custom Icon URL (PNG/JPG):");
constexpr std::string_view kSizeLabel = trNoop("Icon Size in Menubar:");
constexpr std::string_view kAgentLabel = trNoop("Browser Agent:");
constexpr std::string_view kCustomAgentPlaceholder = trNoop("Enter custom User Agent string");

// Makes a cleared icon field absent instead of an empty string. Callers trim first, so a field of
// blanks counts as cleared too.
std::optional<std::string> presentUnlessEmpty(std::string text) {
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
}

// The dialog's controls while it is open.
class EditorDialog {
 public:
  EditorDialog(platform::Platform& platform, const Bookmark* bookmark) : platform_(platform) {
    // The order matters: `fill` needs the controls that `build` makes, and `arrange` places the
    // notes that exist only after `fill` has shown the stored values.
    build();
    fill(bookmark);
    arrange();
  }

  platform::Alert alert(bool editing) const {
    platform::Alert alert;
    alert.message = editing ? tr("Edit Bookmark") : tr("Add New Bookmark");
    alert.informativeText = tr("Enter details below:");
    // The saving button comes first in both modes, because `showBookmarkDialog` takes
    // `kFirstButtonResponse` to mean that the entries are wanted.
    alert.buttons = {editing ? tr("Save") : tr("Add"), tr("Cancel")};
    alert.accessoryView = stack_;
    alert.initialFocus = title_.field();
    return alert;
  }

  // What the user entered, by the saving rules; none without an address.
  std::optional<BookmarkEdit> entered() const {
    BookmarkEdit result;
    // A field the user left alone gives the stored value back exactly, even one too long for
    // the field to have held it all.
    result.title = title_.isChanged() ? trimWhitespaceAndNewlines(title_.field()->text())
                                      : title_.stored().value_or("");
    // In a new bookmark `show` never ran, so an untouched address has no stored value, becomes
    // empty here and makes the whole result none below.
    result.url = url_.isChanged() ? trimWhitespaceAndNewlines(url_.field()->text())
                                  : url_.stored().value_or("");
    // Typing " safari " gives "safari" and clearing the field gives none, while an untouched value
    // comes back untrimmed.
    result.sfSymbolName =
        iconText_.isChanged()
            ? presentUnlessEmpty(trimWhitespaceAndNewlines(iconText_.field()->text()))
            : iconText_.stored();
    result.iconURL = iconURL_.isChanged()
                         ? presentUnlessEmpty(trimWhitespaceAndNewlines(iconURL_.field()->text()))
                         : iconURL_.stored();
    const int agentRow = agent_->selectedIndex();
    // A negative row means no selection and gives no agent; cast to `std::size_t`, -1 would turn
    // into a huge row number.
    result.userAgent =
        agentRow >= 0 ? agentForEditorRow(static_cast<std::size_t>(agentRow), customAgent_->text())
                      : std::nullopt;
    const int sizeRow = size_->selectedIndex();
    // Without a selection the medium size is taken. Any other row is a valid index, as `build`
    // adds one row per preset in table order.
    result.menubarIconSize =
        kEditorIconSizePresets[sizeRow >= 0 ? static_cast<std::size_t>(sizeRow) : kMediumSizeRow]
            .size;
    result.openInSystemBrowser = systemBrowser_->isChecked();
    if (result.url.empty()) {
      return std::nullopt;
    }
    // The address is known not to be empty by now, so the title cannot end up empty: a blank title
    // with "example.com" is saved as "example.com".
    if (result.title.empty()) {
      result.title = result.url;
    }
    return result;
  }

 private:
  // The label above `control`, which it names for a screen reader too.
  std::shared_ptr<platform::Label> rowLabel(std::string_view text,
                                            const std::shared_ptr<platform::View>& control) {
    auto label = platform_.widgets().makeLabel(tr(text));
    label->setFont({11, platform::FontWeight::Medium});
    label->setTextColor(platform::TextColor::SecondaryLabel);
    label->setLabelFor(control);
    return label;
  }

  // `placeholder` arrives already translated, whereas `name` is a marked source string that is
  // translated here.
  std::shared_ptr<platform::TextField> field(std::string placeholder, std::string_view name) {
    auto textField = platform_.widgets().makeTextField();
    textField->setPlaceholder(std::move(placeholder));
    textField->setFixedSize(kFieldWidth, kFieldHeight);
    // The field's own name as well as its label's, for readers that go by the name alone.
    textField->setAccessibleName(tr(name));
    return textField;
  }

  std::shared_ptr<platform::PopUpButton> popUp(std::vector<std::string> items,
                                               std::string_view name) {
    auto button = platform_.widgets().makePopUpButton();
    button->setItems(std::move(items));
    button->setFixedSize(kFieldWidth, kFieldHeight);
    button->setAccessibleName(tr(name));
    return button;
  }

  void build() {
    title_ = StoredTextField(field(tr("Title (e.g. Google)"), kTitleLabel), trNoop("title"));
    url_ = StoredTextField(field(tr("URL (e.g. example.com)"), kURLLabel), trNoop("address"));
    iconText_ = StoredTextField(
        field(tr("e.g. \xF0\x9F\x9A\x80, \xF0\x9F\x94\xA5, safari, terminal, YT, FB"),
              kIconTextLabel),
        trNoop("icon text"));
    iconURL_ = StoredTextField(field(tr("e.g. https://example.com/icon.png"), kIconURLLabel),
                               trNoop("address"));
    std::vector<std::string> sizes;
    // Rows must keep the table's order and number, since `fill` and `entered` exchange plain row
    // numbers with it.
    for (const IconSizePreset& preset : kEditorIconSizePresets) {
      sizes.push_back(tr(preset.label));
    }
    size_ = popUp(std::move(sizes), kSizeLabel);
    std::vector<std::string> agents;
    for (const BrowserAgentPreset& preset : kEditorAgentPresets) {
      agents.push_back(tr(preset.label));
    }
    agent_ = popUp(std::move(agents), kAgentLabel);
    // This field gets no label row in `arrange`, so its placeholder text doubles as its accessible
    // name.
    customAgent_ = field(tr(kCustomAgentPlaceholder), kCustomAgentPlaceholder);
    customAgent_->setHidden(true);
    systemBrowser_ = platform_.widgets().makeCheckBox(tr("Open in System Default Browser"));

    // The custom agent field shows only while "Custom..." is chosen.
    agentChanged_ = std::make_shared<ClosureHandler>(
        [agent = std::weak_ptr<platform::PopUpButton>(agent_),
         custom = std::weak_ptr<platform::TextField>(customAgent_)] {
          // The closure holds both controls weakly, so it does not prolong their lives; once
          // either has gone it does nothing.
          auto popUp = agent.lock();
          auto field = custom.lock();
          if (popUp && field) {
            const int row = popUp->selectedIndex();
            // By its place: the rows show the presets' names in the user's language.
            const bool isCustom = row == static_cast<int>(kCustomAgentRow);
            field->setHidden(!isCustom);
          }
        });
    agent_->setSelectionHandler(ClosureHandler::target(agentChanged_));
  }

  // The rows, once the fields are filled: a field whose stored value does not fit has its note
  // right under it.
  void arrange() {
    stack_ = platform_.widgets().makeStack(platform::Orientation::Vertical);
    stack_->setSpacing(kRowSpacing);
    stack_->setAlignment(platform::Alignment::Leading);
    stack_->setInsets(platform::Insets{kInset, kInset, kInset, kInset});
    const auto addRow = [this](std::string_view text,
                               const std::shared_ptr<platform::View>& control) {
      stack_->addArrangedView(rowLabel(text, control));
      stack_->addArrangedView(control);
    };
    const auto addTextRow = [&](std::string_view text, const StoredTextField& field) {
      addRow(text, field.field());
      // `note` is null when the value fits, and then no row is added.
      if (field.note()) {
        stack_->addArrangedView(field.note());
      }
    };
    addTextRow(kTitleLabel, title_);
    addTextRow(kURLLabel, url_);
    addTextRow(kIconTextLabel, iconText_);
    addTextRow(kIconURLLabel, iconURL_);
    addRow(kSizeLabel, size_);
    addRow(kAgentLabel, agent_);
    // Placed straight under the agent pop-up even while hidden, so that it appears beside the
    // choice that reveals it.
    stack_->addArrangedView(customAgent_);
    stack_->addArrangedView(systemBrowser_);
    stack_->setFrameSize(kAccessorySize);
  }

  void fill(const Bookmark* bookmark) {
    // Size and agent are selected for a new bookmark too, from an absent value, so both pop-ups
    // start on the row the preset functions pick for that.
    const std::optional<double> storedSize = bookmark ? bookmark->menubarIconSize : std::nullopt;
    size_->selectItem(static_cast<int>(editorIconSizeRow(storedSize)));
    const EditorAgentSelection agent =
        editorAgentSelection(bookmark ? bookmark->userAgent : std::nullopt);
    agent_->selectItem(static_cast<int>(agent.row));
    if (agent.row == kCustomAgentRow) {
      customAgent_->setText(agent.customAgent);
      // `build` left the field hidden, so a stored custom agent has to reveal it here for the user
      // to see its text.
      customAgent_->setHidden(false);
    }
    if (!bookmark) {
      return;
    }
    platform::Widgets& widgets = platform_.widgets();
    title_.show(widgets, bookmark->title);
    url_.show(widgets, bookmark->url);
    iconText_.show(widgets, bookmark->sfSymbolName);
    iconURL_.show(widgets, bookmark->iconURL);
    systemBrowser_->setChecked(bookmark->openInSystemBrowser);
  }

  platform::Platform& platform_;
  std::shared_ptr<platform::Stack> stack_;
  // Placeholders without a control until `build` assigns the real ones; `show` or `isChanged` on
  // one of these would dereference null.
  StoredTextField title_{nullptr, {}};
  StoredTextField url_{nullptr, {}};
  StoredTextField iconText_{nullptr, {}};
  StoredTextField iconURL_{nullptr, {}};
  std::shared_ptr<platform::PopUpButton> size_;
  std::shared_ptr<platform::PopUpButton> agent_;
  std::shared_ptr<platform::TextField> customAgent_;
  std::shared_ptr<platform::CheckBox> systemBrowser_;
  // Kept while the dialog is open; the pop-up holds it only weakly.
  std::shared_ptr<ClosureHandler> agentChanged_;
};

}  // namespace

// Absent values are copied as well, so clearing an icon field in the dialog removes the icon the
// record had.
void BookmarkEdit::applyTo(Bookmark& bookmark) const {
  bookmark.title = title;
  bookmark.url = url;
  bookmark.iconURL = iconURL;
  bookmark.sfSymbolName = sfSymbolName;
  bookmark.userAgent = userAgent;
  bookmark.menubarIconSize = menubarIconSize;
  bookmark.openInSystemBrowser = openInSystemBrowser;
}

// `bookmark` is read only during this call: the dialog copies what it needs and the handler does
// not capture the pointer, so the record may go away while the dialog is open.
void showBookmarkDialog(platform::Platform& platform, const Bookmark* bookmark,
                        std::function<void(std::optional<BookmarkEdit> edit)> completion) {
  platform.application().activate();
  // The controls live as long as the dialog is open; the answer reads them.
  auto dialog = std::make_shared<EditorDialog>(platform, bookmark);
  platform.dialogs().beginAlert(dialog->alert(bookmark != nullptr),
                                [dialog, completion = std::move(completion)](int response) {
                                  // Stays empty for any response but the first button, so
                                  // `completion` cannot tell a cancelled dialog from one without
                                  // an address.
                                  std::optional<BookmarkEdit> edit;
                                  if (response == platform::kFirstButtonResponse) {
                                    edit = dialog->entered();
                                  }
                                  // Calling an empty `std::function` would throw, so a caller may
                                  // pass none.
                                  if (completion) {
                                    completion(std::move(edit));
                                  }
                                });
}

}  // namespace wrenlight
