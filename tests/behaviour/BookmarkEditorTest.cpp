/*
 * Drives the bookmark editor dialog through fake controls, from the add button or a row's edit
 * button to the record in the store and the file. A test queues its answer first and then opens
 * the dialog; the queued callback finds the controls, checks or changes them, and the chosen
 * button is then applied. Most tests therefore see the result as soon as the opening call returns,
 * while one holds the dialog open to change the store in between. The parameterized part at the
 * end covers stored values longer than a text field can hold.
 */
#include <gmock/gmock.h>

#include <functional>

#include "model/Presets.h"
#include "tests/behaviour/BookmarkListFixture.h"

namespace wrenlight {
namespace {

using fake::FakeButton;
using fake::FakeCheckBox;
using fake::FakeLabel;
using fake::FakePopUpButton;
using fake::FakeTextField;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The editor's controls, found as the user finds them: by placeholder and by the label above.
struct Editor {
  // The root is set before the body runs because field() searches it. It is a shared pointer,
  // while the controls are plain pointers into the view tree it holds.
  explicit Editor(const platform::Alert& alert) : root(alert.accessoryView) {
    title = field("Title (e.g. Google)");
    url = field("URL (e.g. example.com)");
    iconText = field("e.g. \xF0\x9F\x9A\x80, \xF0\x9F\x94\xA5, safari, terminal, YT, FB");
    iconURL = field("e.g. https://example.com/icon.png");
    customAgent = field("Enter custom User Agent string");
    auto popUps = fake::findViews<FakePopUpButton>(root);
    // The pop-ups have no placeholder to search for, so they are told apart by position: size
    // first, agent second. With fewer than two, at() throws instead of reading past the end.
    EXPECT_EQ(popUps.size(), 2u);
    size = popUps.at(0);
    agent = popUps.at(1);
    systemBrowser = fake::findView<FakeCheckBox>(root);
  }
  FakeTextField* field(const std::string& placeholder) {
    auto* found = fake::findView<FakeTextField>(root, fake::withPlaceholder(placeholder));
    // The placeholder in the message tells which field was missing. The check does not stop the
    // test, so null can be returned.
    EXPECT_NE(found, nullptr) << placeholder;
    return found;
  }

  std::shared_ptr<platform::View> root;
  FakeTextField* title;
  FakeTextField* url;
  FakeTextField* iconText;
  FakeTextField* iconURL;
  FakeTextField* customAgent;
  FakePopUpButton* size;
  FakePopUpButton* agent;
  FakeCheckBox* systemBrowser;
};

// Adds the steps of a user at the editor to the list fixture. Both ways of opening it go through
// answer(), which puts the queued reply and the click in the right order.
class BookmarkEditorTest : public testing::BookmarkListTest {
 protected:
  // The user opens the editor with `open` and answers it with `button` after `fill`.
  void answer(const std::string& button, std::function<void(Editor&)> fill,
              const std::function<void()>& open) {
    // The reply is queued before open() is called, because the dialog is answered while it opens.
    // The callback takes its own copy of `fill`.
    fake.dialogs().answerNextAlertWith(button, [fill](const platform::Alert& alert) {
      Editor editor(alert);
      // Tests that only press a button pass an empty function, and calling that would throw.
      if (fill) {
        fill(editor);
      }
    });
    open();
  }
  void add(const std::string& button, std::function<void(Editor&)> fill) {
    answer(button, std::move(fill),
           [this] { ASSERT_TRUE(dynamic_cast<FakeButton&>(*list().addButton()).click()); });
  }
  void edit(int row, const std::string& button, std::function<void(Editor&)> fill) {
    // The row is named by position, not by id, so a test can edit one of two bookmarks with the
    // same id.
    answer(button, std::move(fill), [this, row] { ASSERT_TRUE(rowButton(row, 6).click()); });
  }
  // Gives the latest alert; at least one must have been shown, since back() on an empty list is
  // undefined.
  const platform::Alert& shownAlert() { return fake.dialogs().alerts().back().alert; }

  // A record with its optional members filled and its flags moved off the values a new bookmark
  // gets, so that a member lost or reset by an edit shows up when whole records are compared.
  Bookmark everything(const std::string& id) {
    Bookmark b = bookmark(id, "Everything", "https://everything.example/");
    b.isPinned = true;
    b.isAddedToMenuBar = true;
    b.iconURL = "https://everything.example/icon.png";
    b.preferredWidth = 800;
    b.preferredHeight = 900;
    b.shouldReloadOnOpen = true;
    // False is the telling value here, as a newly added bookmark gets true.
    b.isAlwaysOnTop = false;
    b.prefersDetached = true;
    b.openInSystemBrowser = true;
    b.userAgent = std::string(kFirefoxAgent);
    // Set together with the symbol name on purpose: the editor shows and changes only the symbol
    // name, and the emoji has to survive a save.
    b.customEmoji = "\xF0\x9F\x90\xA6";  // 🐦
    b.sfSymbolName = "globe";
    b.menubarIconSize = 22;
    b.createdAt = 700000000;
    return b;
  }
};

TEST_F(BookmarkEditorTest, TheDialogHasItsTextsAndFourteenRowsInOrder) {
  start({});
  add("Cancel", {});
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const auto& shown = fake.dialogs().alerts()[0];
  EXPECT_EQ(shown.kind, fake::FakeDialogs::Kind::Modal);
  EXPECT_EQ(shown.alert.message, "Add New Bookmark");
  EXPECT_EQ(shown.alert.informativeText, "Enter details below:");
  EXPECT_THAT(shown.alert.buttons, ElementsAre("Add", "Cancel"));
  EXPECT_GE(fake.application().activationCount(), 1);

  auto& stack = dynamic_cast<fake::FakeStack&>(*shown.alert.accessoryView);
  EXPECT_EQ(stack.orientation(), platform::Orientation::Vertical);
  EXPECT_EQ(stack.spacing(), 8);
  EXPECT_EQ(stack.alignment(), platform::Alignment::Leading);
  EXPECT_EQ(stack.insets(), (platform::Insets{10, 10, 10, 10}));
  EXPECT_EQ(stack.frameSize(), (platform::Size{350, 300}));
  const std::vector<std::string> labels{
      "Title:",
      "URL:",
      "Custom Icon: Emoji(\xF0\x9F\x9A\x80), SF Symbol(safari), or Text (WB):",
      "OR Custom Icon URL (PNG/JPG):",
      "Icon Size in Menubar:",
      "Browser Agent:"};
  const auto rows = stack.arrangedViews();
  // Six pairs of label and control fill rows 0 to 11; the custom agent field and the check box
  // follow at 12 and 13. A wrong count stops the test before the indexing below.
  ASSERT_EQ(rows.size(), 14u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Pair i sits at 2i and 2i + 1: "Browser Agent:" is label 5, so it is row 10 and its pop-up
    // row 11.
    auto* label = dynamic_cast<FakeLabel*>(rows[2 * i].get());
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->text(), labels[i]);
    EXPECT_EQ(label->font(), (platform::Font{11, platform::FontWeight::Medium}));
    EXPECT_EQ(label->textColor(), platform::TextColor::SecondaryLabel);
    // The control under each label is 330 by 24 and named by the label for a screen reader.
    auto& control = dynamic_cast<fake::FakeView&>(*rows[2 * i + 1]);
    EXPECT_EQ(control.fixedWidth(), 330) << labels[i];
    EXPECT_EQ(control.fixedHeight(), 24) << labels[i];
    EXPECT_EQ(control.accessibleName(), labels[i]);
    EXPECT_EQ(label->labelFor(), rows[2 * i + 1]) << labels[i];
  }
  Editor editor(shown.alert);
  EXPECT_EQ(rows[12].get(), editor.customAgent);
  // The field is part of the stack from the start and only hidden, so the row count does not
  // change with the chosen agent.
  EXPECT_TRUE(editor.customAgent->isHidden());
  // This field has no label above it to take a name from, so its own name is checked separately.
  EXPECT_FALSE(editor.customAgent->accessibleName().empty());
  EXPECT_EQ(rows[13].get(), editor.systemBrowser);
  EXPECT_EQ(editor.systemBrowser->title(), "Open in System Default Browser");
  EXPECT_FALSE(editor.systemBrowser->isChecked());
  EXPECT_THAT(editor.size->items(),
              ElementsAre("Small (13)", "Medium (15)", "Large (18)", "Extra Large (22)"));
  EXPECT_EQ(editor.size->selectedTitle(), "Medium (15)");
  EXPECT_THAT(editor.agent->items(),
              ElementsAre("System Default (Safari 18.0)", "Safari 17.5", "Chrome (macOS)",
                          "Firefox (macOS)", "iPad (Safari)", "iPhone (Safari)", "Custom..."));
  EXPECT_EQ(editor.agent->selectedTitle(), "System Default (Safari 18.0)");
  // Typing starts in the title field; Return there presses "Add".
  EXPECT_EQ(shown.alert.initialFocus.get(), static_cast<platform::View*>(editor.title));
}

TEST_F(BookmarkEditorTest, AnAddressAloneAddsANewRecordAtTheEndAndTellsEveryone) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  // The search text does not match the new address. Two rows at the end therefore show that adding
  // also cleared the search.
  searchField().typeText("alp");
  // Drops what the setup and the typing recorded, leaving only the events of the save itself.
  events().clear();
  add("Add", [](Editor& editor) { editor.url->typeText("  news.example/today \n"); });

  ASSERT_EQ(store().bookmarks().size(), 2u);
  const Bookmark& made = store().bookmarks()[1];
  // The title was left empty, so it takes the address after trimming.
  EXPECT_EQ(made.title, "news.example/today");
  EXPECT_EQ(made.url, "news.example/today");  // no scheme added
  EXPECT_EQ(made.menubarIconSize, 15);
  EXPECT_FALSE(made.userAgent || made.iconURL || made.sfSymbolName || made.customEmoji);
  EXPECT_FALSE(made.isPinned || made.isAddedToMenuBar || made.shouldReloadOnOpen ||
               made.prefersDetached || made.openInSystemBrowser);
  EXPECT_TRUE(made.isAlwaysOnTop);
  EXPECT_FALSE(made.preferredWidth || made.preferredHeight);
  EXPECT_EQ(made.id, "00000000-0000-4000-8000-000000000002");
  EXPECT_EQ(made.createdAt, factory.time);
  EXPECT_EQ(fileContents(), store().bookmarks());
  // The menu, then the others, then this list, which shows everything again.
  EXPECT_THAT(events(), ElementsAre("post", "reload"));
  EXPECT_EQ(list().rows().size(), 2u);
}

TEST_F(BookmarkEditorTest, EveryFieldIsTrimmedAndEmptyIconFieldsStayAbsent) {
  start({});
  add("Add", [](Editor& editor) {
    // The title begins with a no-break space, so trimming has to cover more than the ASCII spaces.
    editor.title->typeText("\xC2\xA0 Rocket site\t");
    editor.url->typeText(" https://rocket.example/ ");
    editor.iconText->typeText(" \xF0\x9F\x9A\x80 ");
    editor.iconURL->typeText("   ");
    editor.size->choose("Extra Large (22)");
    editor.agent->choose("iPad (Safari)");
    editor.systemBrowser->toggle();
  });
  ASSERT_EQ(store().bookmarks().size(), 1u);
  const Bookmark& made = store().bookmarks()[0];
  EXPECT_EQ(made.title, "Rocket site");
  EXPECT_EQ(made.url, "https://rocket.example/");
  // An emoji typed as icon text goes into the symbol name like other icon text; the separate emoji
  // member stays absent.
  EXPECT_EQ(made.sfSymbolName, "\xF0\x9F\x9A\x80");
  EXPECT_EQ(made.customEmoji, std::nullopt);
  // Three spaces trim to nothing, which is stored as an absent value, not as an empty string.
  EXPECT_EQ(made.iconURL, std::nullopt);
  EXPECT_EQ(made.menubarIconSize, 22);
  EXPECT_EQ(made.userAgent, std::string(kIPadAgent));
  EXPECT_TRUE(made.openInSystemBrowser);
}

// The address alone decides whether there is something to save: a filled title does not help, and
// the dialog closes without a word.
TEST_F(BookmarkEditorTest, AnAddressOfSpacesSavesNothingAndTellsNobody) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  // The raw text is compared, so a rewrite that changed only the formatting would be noticed too.
  const std::string before = testing::readText(folder() / "bookmarks.json");
  events().clear();
  add("Add", [](Editor& editor) {
    editor.title->typeText("A title");
    editor.url->typeText(" \t\n ");
  });
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);  // no message either
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
}

TEST_F(BookmarkEditorTest, CancelAfterChangesLeavesTheFileAndEveryoneAlone) {
  start({everything("E")});
  const std::string before = testing::readText(folder() / "bookmarks.json");
  events().clear();
  // Changes two texts and the check box before cancelling, so the test would notice an editor that
  // wrote to the record while the user was still typing.
  edit(0, "Cancel", [](Editor& editor) {
    editor.title->typeText("Changed");
    editor.url->typeText("https://changed.example/");
    editor.systemBrowser->toggle();
  });
  EXPECT_EQ(shownAlert().message, "Edit Bookmark");
  EXPECT_THAT(shownAlert().buttons, ElementsAre("Save", "Cancel"));
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
}

// The seven fields are title, address, icon text, icon address, size, agent and the system browser
// flag. The expected record starts as a copy of the original, so the other members must come
// through unchanged.
TEST_F(BookmarkEditorTest, EditOpensWithTheStoredValuesAndReplacesExactlyItsSevenFields) {
  const Bookmark original = everything("E");
  start({original});
  edit(0, "Save", [](Editor& editor) {
    EXPECT_EQ(editor.title->text(), "Everything");
    EXPECT_EQ(editor.url->text(), "https://everything.example/");
    // The stored record also has an emoji, yet the field shows the symbol name.
    EXPECT_EQ(editor.iconText->text(), "globe");
    EXPECT_EQ(editor.iconURL->text(), "https://everything.example/icon.png");
    EXPECT_EQ(editor.size->selectedTitle(), "Extra Large (22)");
    EXPECT_EQ(editor.agent->selectedTitle(), "Firefox (macOS)");
    EXPECT_TRUE(editor.customAgent->isHidden());
    EXPECT_TRUE(editor.systemBrowser->isChecked());

    editor.title->typeText("Renamed");
    editor.url->typeText("https://renamed.example/");
    // Typing replaces the whole content in the fake field, so an empty string clears it and the
    // stored value has to become absent.
    editor.iconText->typeText("");
    editor.iconURL->typeText("");
    editor.size->choose("Small (13)");
    editor.agent->choose("System Default (Safari 18.0)");
    editor.systemBrowser->toggle();
  });
  Bookmark expected = original;
  expected.title = "Renamed";
  expected.url = "https://renamed.example/";
  expected.sfSymbolName.reset();
  expected.iconURL.reset();
  expected.menubarIconSize = 13;
  // The system default is stored as no agent at all, not as the text of one.
  expected.userAgent.reset();
  expected.openInSystemBrowser = false;
  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_EQ(store().bookmarks()[0], expected);
  EXPECT_EQ(fileContents(), store().bookmarks());
}

TEST_F(BookmarkEditorTest, ACustomAgentOpensOnCustomAndTheFieldFollowsThePopUp) {
  Bookmark custom = bookmark("C", "Custom", "https://custom.example/");
  // The value matches none of the listed agents, which is what makes the pop-up open on
  // "Custom...".
  custom.userAgent = "MyAgent/1.0";
  start({custom, bookmark("D", "Default", "https://default.example/")});
  edit(0, "Save", [](Editor& editor) {
    EXPECT_EQ(editor.agent->selectedTitle(), "Custom...");
    EXPECT_FALSE(editor.customAgent->isHidden());
    EXPECT_EQ(editor.customAgent->text(), "MyAgent/1.0");
    // The field becomes hidden with "MyAgent/1.0" typed in it. The choice in the pop-up wins over
    // that text, so the Chrome agent is stored.
    editor.agent->choose("Chrome (macOS)");
    EXPECT_TRUE(editor.customAgent->isHidden());
  });
  EXPECT_EQ(stored("C").userAgent, std::string(kChromeAgent));

  // "Custom..." with nothing typed stores no agent, like the system default.
  edit(1, "Save", [](Editor& editor) {
    editor.agent->choose("Custom...");
    EXPECT_FALSE(editor.customAgent->isHidden());
    editor.customAgent->typeText("   ");
  });
  EXPECT_EQ(stored("D").userAgent, std::nullopt);
  edit(1, "Save", [](Editor& editor) {
    editor.agent->choose("Custom...");
    editor.customAgent->typeText(" Agent/2 ");
  });
  EXPECT_EQ(stored("D").userAgent, "Agent/2");
}

// The pop-up shows Medium for a record without a size, and saving writes that shown value: the
// size becomes 15 although nobody chose it.
TEST_F(BookmarkEditorTest, AnEditWithoutSizeStoresMediumAndATitleOfSpacesTakesTheAddress) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  edit(0, "Save", [](Editor& editor) {
    EXPECT_EQ(editor.size->selectedTitle(), "Medium (15)");
    editor.title->typeText("   ");
  });
  EXPECT_EQ(stored("A").menubarIconSize, 15);
  EXPECT_EQ(stored("A").title, "https://alpha.example/");
}

TEST_F(BookmarkEditorTest, AnEditKeepsWhatTheStoreTookWhileTheDialogWasOpen) {
  // Both records have the id "X", so a save that searched by id alone could land in the first one.
  start({bookmark("X", "First", "https://first.example/"),
         bookmark("X", "Second", "https://second.example/")});
  // A copy, because the store changes below and a reference would follow the change.
  const Bookmark first = store().bookmarks()[0];
  edit(1, "Save", [this](Editor& editor) {
    // A size saved by the popover while the dialog is up.
    Bookmark resized = store().bookmarks()[1];
    resized.preferredWidth = 777;
    // This write happens after the editor opened and before "Save" is applied. The save must
    // therefore start from the record as it is now; one remembered from the opening would lose the
    // width of 777.
    EXPECT_TRUE(store().replaceBookmark(1, resized).ok());
    editor.title->typeText("Second renamed");
  });
  // Only the row's own record, even though the first one has the same id.
  EXPECT_EQ(store().bookmarks()[0], first);
  EXPECT_EQ(store().bookmarks()[1].title, "Second renamed");
  EXPECT_EQ(store().bookmarks()[1].preferredWidth, 777);
}

TEST_F(BookmarkEditorTest, AnEditOfABookmarkDeletedMeanwhileStoresNothing) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  events().clear();
  // The deletion runs inside the callback, so the record is already gone when "Save" is applied.
  // The save must not bring it back under the new title.
  edit(0, "Save", [this](Editor& editor) {
    EXPECT_TRUE(store().deleteBookmark("A").ok());
    editor.title->typeText("Back again?");
  });
  EXPECT_THAT(store().bookmarks(), IsEmpty());
  // Only the deletion was announced.
  EXPECT_THAT(events(), ElementsAre("post", "reload"));
  EXPECT_TRUE(fake.log().contains("The edited bookmark was removed while its editor was open"));
}

TEST_F(BookmarkEditorTest, AnEditAnsweredAfterTheRecordMovedGoesIntoItWhereItIsNow) {
  start({bookmark("A", "Alpha", "https://alpha.example/"),
         bookmark("B", "Beta", "https://beta.example/")});
  // Must come before the click, which would otherwise open a dialog that nobody holds. Holding it
  // lets the test act between the opening and the answer.
  fake.dialogs().holdNextSheetOrPanel();
  ASSERT_TRUE(rowButton(1, 6).click());
  ASSERT_EQ(fake.dialogs().heldCount(), 1);
  Editor editor(shownAlert());
  EXPECT_EQ(editor.title->text(), "Beta");
  // While the dialog is up the bookmarks file changes under it, as a sync would change it: the
  // record before the edited one goes, and the list shows its rows again.
  EXPECT_TRUE(store().deleteBookmark("A").ok());
  ASSERT_EQ(list().rows().size(), 1u);
  // Beta has moved from row 1 to row 0 by now. A save that used the old row number would miss it,
  // as the store has only one record left.
  editor.title->typeText("Beta renamed");
  // Button responses count from zero in the order of the alert's buttons, "Save" before "Cancel".
  fake.dialogs().completeHeldSheet(fake::buttonResponse(0));  // "Save"
  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_EQ(store().bookmarks()[0].title, "Beta renamed");
  EXPECT_EQ(store().bookmarks()[0].url, "https://beta.example/");
  EXPECT_EQ(fileContents(), store().bookmarks());
}

// ---- values longer than a text field holds ----

// A stored value of 70,000 characters: more than a field holds (a GTK entry's limit).
std::string tooLong(char letter) {
  const std::string text(70000, letter);
  // Guards the premise: if the field's limit ever rose to 70,000 or more, the long cases would no
  // longer test a cut value.
  EXPECT_GT(text.size(), platform::TextField::kMaximumLength);
  return text;
}

// Ties an editor field to the record member behind it. Exactly one of `member` and
// `optionalMember` is set and the other is null, because the title and the address are plain
// strings while the icon text may be absent.
struct LongField {
  const char* name;
  FakeTextField* Editor::*field;
  std::optional<std::string> Bookmark::*optionalMember;
  std::string Bookmark::*member;
  std::string note;
};

// The names become part of the generated test names, so they have to stay unique and free of
// spaces and punctuation.
const LongField kLongFields[] = {
    {"Title", &Editor::title, nullptr, &Bookmark::title,
     "This title is too long to edit here; it is kept as it is"},
    {"Address", &Editor::url, nullptr, &Bookmark::url,
     "This address is too long to edit here; it is kept as it is"},
    {"IconText", &Editor::iconText, &Bookmark::sfSymbolName, nullptr,
     "This icon text is too long to edit here; it is kept as it is"},
};

enum class Edit { Untouched, Edited };

struct LongFieldCase {
  LongField field;
  bool tooLong;
  Edit edit;
};

// GoogleTest finds this function by argument type and uses it to describe the parameter in
// failures instead of dumping its bytes.
void PrintTo(const LongFieldCase& c, std::ostream* os) {
  *os << c.field.name << (c.tooLong ? " too long" : " of a normal length")
      << (c.edit == Edit::Edited ? ", edited" : ", untouched");
}

class BookmarkEditorLongFieldTest : public BookmarkEditorTest,
                                    public ::testing::WithParamInterface<LongFieldCase> {
 protected:
  static void set(Bookmark& b, const LongField& field, std::string value) {
    // A null pointer to member tests as false, so this picks the plain string where there is one
    // and the optional member otherwise.
    if (field.member) {
      b.*field.member = std::move(value);
    } else {
      b.*field.optionalMember = std::move(value);
    }
  }
  static std::optional<std::string> get(const Bookmark& b, const LongField& field) {
    // A plain string is wrapped in an optional, so both kinds of member compare the same way; for
    // the icon text, absent stays distinct from empty.
    return field.member ? std::optional<std::string>(b.*field.member) : b.*field.optionalMember;
  }
};

// A field that holds only the start of a long value must not write that start back. Left
// untouched, all 70,000 characters stay; once edited, the new text replaces the value, trimmed as
// usual.
TEST_P(BookmarkEditorLongFieldTest, SaveKeepsTheStoredValueWholeUnlessTheFieldIsEdited) {
  const LongFieldCase& c = GetParam();
  Bookmark b = everything("E");
  const std::string value = c.tooLong ? tooLong('x') : std::string("Stored value");
  set(b, c.field, value);
  start({b});
  std::vector<std::string> notes;
  edit(0, "Save", [&](Editor& editor) {
    // The dots bind before `.*`, so this first reads the pointer to member from the case and then
    // applies it to this editor.
    FakeTextField* field = editor.*c.field.field;
    // The field shows what it can hold of the value.
    EXPECT_EQ(field->text(), value.substr(0, platform::TextField::kMaximumLength));
    // All three notes are looked for in each case, so a note under the wrong field is caught as
    // well as a missing one.
    for (const std::string& note :
         {kLongFields[0].note, kLongFields[1].note, kLongFields[2].note}) {
      if (fake::findView<FakeLabel>(editor.root, fake::withText(note))) {
        notes.push_back(note);
      }
    }
    if (c.edit == Edit::Edited) {
      field->typeText(" Edited text ");
    }
  });
  // The note shows under the one field too short for its value, and under no other.
  if (c.tooLong) {
    EXPECT_THAT(notes, ElementsAre(c.field.note));
  } else {
    EXPECT_THAT(notes, IsEmpty());
  }
  // Starts from the record as stored, so an untouched field is expected back in full, including
  // the part the dialog could not show.
  Bookmark expected = b;
  if (c.edit == Edit::Edited) {
    set(expected, c.field, "Edited text");
  }
  // Compares the one member first, so a failure points at the field before the whole records are
  // compared.
  EXPECT_EQ(get(stored("E"), c.field), get(expected, c.field));
  EXPECT_EQ(stored("E"), expected);
  EXPECT_EQ(fileContents(), store().bookmarks());
}

// Combines three fields, two lengths and two kinds of edit into twelve cases.
std::vector<LongFieldCase> longFieldCases() {
  std::vector<LongFieldCase> cases;
  for (const LongField& field : kLongFields) {
    for (const bool tooLong : {true, false}) {
      for (const Edit edit : {Edit::Untouched, Edit::Edited}) {
        cases.push_back({field, tooLong, edit});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Fields, BookmarkEditorLongFieldTest, ::testing::ValuesIn(longFieldCases()),
                         [](const auto& param) {
                           // Joins the parts into a readable name such as "TitleTooLongEdited";
                           // the three parts together make it unique, which GoogleTest requires.
                           const LongFieldCase& c = param.param;
                           return std::string(c.field.name) + (c.tooLong ? "TooLong" : "Normal") +
                                  (c.edit == Edit::Edited ? "Edited" : "Untouched");
                         });

}  // namespace
}  // namespace wrenlight
