#include "bookmark_list/BookmarkListViewController.h"

#include <algorithm>
#include <utility>

#include "editor/BookmarkEditor.h"
#include "model/BookmarkCodec.h"
#include "model/FileSystem.h"
#include "model/Notifications.h"
#include "model/Text.h"
#include "model/Translation.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"

namespace wrenlight {

using platform::Symbol;
using platform::weakly;

namespace {

constexpr double kMargin = 16;
constexpr double kControlSpacing = 8;
constexpr double kImportWidth = 80;
constexpr double kExportWidth = 80;
constexpr double kAddWidth = 120;
constexpr double kCellTextInset = 5;
constexpr double kFirstRowButtonInset = 2;
constexpr double kRowButtonSpacing = 4;
// Far more than the address column shows, and far less than an address may hold.
constexpr std::size_t kShownAddressCharacters = 1000;

constexpr Symbol kEditSymbol = Symbol::SquareAndPencil;
constexpr std::string_view kEditToolTip = trNoop("Edit bookmark name or URL");
constexpr Symbol kDeleteSymbol = Symbol::Trash;
constexpr std::string_view kDeleteToolTip = trNoop("Permanently delete this bookmark");

constexpr std::string_view kExportFileName = "bookmarks_backup.json";

platform::Alert resultAlert(std::string message, std::string informativeText,
                            platform::AlertStyle style) {
  platform::Alert alert;
  alert.message = std::move(message);
  alert.informativeText = std::move(informativeText);
  alert.buttons = {tr("OK")};
  alert.style = style;
  return alert;
}

}  // namespace

const std::array<BookmarkListViewController::Switch, 6> BookmarkListViewController::kSwitches{{
    {&Bookmark::isPinned, Symbol::PinFilled, Symbol::Pin, trNoop("Unpin from main menu"),
     trNoop("Pin to main menu quick access"), &BookmarkListViewController::togglePin},
    {&Bookmark::isAddedToMenuBar, Symbol::MinusCircle, Symbol::PlusCircle,
     trNoop("Remove from system menubar"), trNoop("Add as a separate icon to system menubar"),
     &BookmarkListViewController::toggleMenuBar},
    {&Bookmark::shouldReloadOnOpen, Symbol::ArrowClockwiseCircleFilled,
     Symbol::ArrowClockwiseCircle, trNoop("Disable reload on every open"),
     trNoop("Enable reload on every open"), &BookmarkListViewController::toggleReload},
    {&Bookmark::isAlwaysOnTop, Symbol::LockShieldFilled, Symbol::LockShield,
     trNoop("Disable always on top for detached window"),
     trNoop("Enable always on top for detached window"),
     &BookmarkListViewController::toggleAlwaysOnTop},
    // These two tool tips say how the bookmark opens now, not what a click does.
    {&Bookmark::prefersDetached, Symbol::WindowOnRectangleFilled, Symbol::WindowOnRectangle,
     trNoop("Always open in a detached window"), trNoop("Open in popover by default"),
     &BookmarkListViewController::toggleDetach},
    {&Bookmark::openInSystemBrowser, Symbol::BrowserFilled, Symbol::Browser,
     trNoop("Always open in system browser"), trNoop("Open inside app"),
     &BookmarkListViewController::toggleSystemBrowser},
}};

std::shared_ptr<BookmarkListViewController> BookmarkListViewController::create(
    platform::Platform& platform, BookmarkStore& bookmarks, NotificationCenter& notifications) {
  return std::shared_ptr<BookmarkListViewController>(
      new BookmarkListViewController(platform, bookmarks, notifications));
}

BookmarkListViewController::BookmarkListViewController(platform::Platform& platform,
                                                       BookmarkStore& bookmarks,
                                                       NotificationCenter& notifications)
    : platform_(platform), store_(bookmarks), notifications_(notifications) {}

std::shared_ptr<platform::View> BookmarkListViewController::view() {
  if (!root_) {
    loadView();
    viewDidLoad();
  }
  return root_;
}

// ---- building the view ----

std::shared_ptr<platform::Button> BookmarkListViewController::makeButton(
    std::string title, std::string_view toolTip, double width,
    void (BookmarkListViewController::*action)()) {
  auto button = platform_.widgets().makeButton(std::move(title));
  button->setStyle(platform::ButtonStyle::Rounded);
  button->setFixedSize(width, std::nullopt);
  if (!toolTip.empty()) {
    button->setToolTip(std::string(toolTip));
  }
  button->setClickHandler(
      weakly(weak_from_this(), [action](BookmarkListViewController& self) { (self.*action)(); }));
  return button;
}

void BookmarkListViewController::loadView() {
  platform::Widgets& widgets = platform_.widgets();

  searchField_ = widgets.makeSearchField();
  searchField_->setPlaceholder(tr("Search bookmarks..."));
  searchField_->setAccessibleName(tr("Search bookmarks"));
  // Every change filters at once; Return filters too.
  const auto search =
      weakly(weak_from_this(), [](BookmarkListViewController& self) { self.searchFieldChanged(); });
  searchField_->setChangeHandler(search);
  searchField_->setSubmitHandler(search);

  addButton_ = makeButton(tr("+ New Bookmark"), "", kAddWidth,
                          &BookmarkListViewController::addButtonClicked);
  importButton_ = makeButton(tr("Import"), tr("Import bookmarks from a JSON file"), kImportWidth,
                             &BookmarkListViewController::importButtonClicked);
  exportButton_ = makeButton(tr("Export"), tr("Export all bookmarks to a JSON file"), kExportWidth,
                             &BookmarkListViewController::exportButtonClicked);

  // Search field, "Import", "Export", "+ New Bookmark", 8 apart; the field takes the rest.
  auto topRow = widgets.makeStack(platform::Orientation::Horizontal);
  topRow->setSpacing(kControlSpacing);
  topRow->setAlignment(platform::Alignment::Center);
  topRow->addArrangedView(searchField_, platform::StackItem{true, {}});
  topRow->addArrangedView(importButton_);
  topRow->addArrangedView(exportButton_);
  topRow->addArrangedView(addButton_);

  tableView_ = widgets.makeTable();
  tableView_->setAccessibleName(tr("Bookmarks"));

  root_ = widgets.makeStack(platform::Orientation::Vertical);
  root_->setSpacing(kMargin);
  root_->setInsets(platform::Insets{kMargin, kMargin, kMargin, kMargin});
  root_->addArrangedView(topRow);
  root_->addArrangedView(tableView_, platform::StackItem{true, {}});
  root_->setFrameSize(kViewSize);
}

void BookmarkListViewController::viewDidLoad() {
  tableView_->setDataSource(weak_from_this());
  tableView_->setDoubleClickHandler(weakly(
      weak_from_this(), [](BookmarkListViewController& self) { self.tableViewDoubleClick(); }));
  for (const Column& column : kColumns) {
    tableView_->addColumn(std::string(column.id), tr(column.title), column.width);
  }
  tableView_->setRowHeight(kRowHeight);
  reloadBookmarks();
  bookmarksRegistration_ = notifications_.addObserver(
      kBookmarksDidChange,
      weakly(weak_from_this(), [](BookmarkListViewController& self, const BookmarkChange& change) {
        self.bookmarksDidChange(change);
      }));
}

void BookmarkListViewController::focusSearchField() {
  view();
  searchField_->focus();
}

// ---- the rows ----

void BookmarkListViewController::bookmarksDidChange(const BookmarkChange& change) {
  // The rows show the title, the address and the six switches; a change of anything else (a
  // window size, an icon, an agent) leaves them as they are.
  static const BookmarkFieldSet kShownFields = [] {
    BookmarkFieldSet shown = BookmarkFieldSet::of(&Bookmark::title, &Bookmark::url);
    for (const Switch& which : kSwitches) {
      shown |= BookmarkFieldSet::of(which.flag);
    }
    return shown;
  }();
  if (!change.touches(kShownFields)) {
    return;
  }
  const bool recordsCameOrWent =
      change.reset || std::any_of(change.records.begin(), change.records.end(),
                                  [](const BookmarkChange::Record& record) {
                                    return record.kind != BookmarkChange::Kind::Updated;
                                  });
  if (!recordsCameOrWent && !isFiltered_) {
    // Every row is still where it was: the rows in view are drawn again from the store.
    if (tableView_) {
      tableView_->reloadData();
    }
    return;
  }
  reloadBookmarks();
}

void BookmarkListViewController::reloadBookmarks() {
  const std::vector<Bookmark>& stored = store_.bookmarks();
  isFiltered_ = false;
  rows_.clear();
  rows_.reserve(stored.size());
  for (std::size_t position = 0; position < stored.size(); ++position) {
    rows_.push_back({position, stored[position].id});
  }
  if (tableView_) {
    tableView_->reloadData();
  }
}

void BookmarkListViewController::searchFieldChanged() {
  // Spaces count like any other character: "  " finds two spaces in a row.
  const std::string query = lowercased(searchField_->text());
  const std::vector<Bookmark>& stored = store_.bookmarks();
  isFiltered_ = !query.empty();
  rows_.clear();
  for (std::size_t position = 0; position < stored.size(); ++position) {
    const Bookmark& bookmark = stored[position];
    if (query.empty() || lowercased(bookmark.title).find(query) != std::string::npos ||
        lowercased(bookmark.url).find(query) != std::string::npos) {
      rows_.push_back({position, bookmark.id});
    }
  }
  tableView_->reloadData();
}

int BookmarkListViewController::numberOfRows() {
  return static_cast<int>(rows_.size());
}

std::shared_ptr<platform::View> BookmarkListViewController::viewForCell(
    std::string_view columnId, int row, std::shared_ptr<platform::View> reusable) {
  if (row < 0) {
    return nullptr;
  }
  const Bookmark* stored = storedBookmark(static_cast<std::size_t>(row));
  if (!stored) {
    return nullptr;
  }
  const Bookmark& bookmark = *stored;
  if (columnId == kTitleColumn || columnId == kURLColumn) {
    return textCell(columnId, bookmark, std::move(reusable));
  }
  if (columnId == kActionsColumn) {
    return actionsCell(bookmark, std::move(reusable));
  }
  return nullptr;
}

std::shared_ptr<platform::View> BookmarkListViewController::textCell(
    std::string_view columnId, const Bookmark& bookmark, std::shared_ptr<platform::View> reusable) {
  // A text cell is a row holding one label, 5 in from either end and centred vertically.
  std::shared_ptr<platform::Stack> cell = std::dynamic_pointer_cast<platform::Stack>(reusable);
  std::shared_ptr<platform::Label> label;
  if (cell) {
    const auto arranged = cell->arrangedViews();
    label = arranged.size() == 1 ? std::dynamic_pointer_cast<platform::Label>(arranged.front())
                                 : nullptr;
    if (!label && !arranged.empty()) {
      cell.reset();  // some other kind of cell
    }
  }
  if (!cell) {
    cell = platform_.widgets().makeStack(platform::Orientation::Horizontal);
    cell->setAlignment(platform::Alignment::Center);
    cell->setInsets(platform::Insets{0, kCellTextInset, 0, kCellTextInset});
  }
  if (!label) {
    label = platform_.widgets().makeLabel();
    label->setTruncatesTail(true);
    cell->addArrangedView(label, platform::StackItem{true, {}});
  }
  const bool isURL = columnId == kURLColumn;
  // The cell shows one line of the title, so it gets only what a line can show: a title of
  // megabytes handed over whole would be measured whole by the desktop on every layout.
  // The cell shows no more than its column's width of either; a whole address of megabytes
  // would cost its layout as a title does.
  label->setText(isURL ? platform::shownTitle(bookmark.url, kShownAddressCharacters)
                       : platform::shownTitle(bookmark.title));
  label->setTextColor(isURL ? platform::TextColor::SecondaryLabel : platform::TextColor::Label);
  return cell;
}

std::shared_ptr<platform::Button> BookmarkListViewController::makeRowButton(
    platform::Symbol symbol, std::string_view toolTip,
    void (BookmarkListViewController::*action)(const platform::View& sender)) {
  std::shared_ptr<platform::Button> button = platform_.widgets().makeButton();
  // A desktop that cannot draw the symbol: the button shows nothing and still works.
  button->setImage(platform_.images().symbol(symbol));
  button->setStyle(platform::ButtonStyle::Toolbar);
  button->setFixedSize(kRowButtonWidth, std::nullopt);
  const std::string shownToolTip = tr(toolTip);
  button->setToolTip(shownToolTip);
  // It shows only a symbol: a screen reader reads the tool tip.
  button->setAccessibleName(shownToolTip);
  // The button carries no bookmark: its action asks the table which row it is in.
  button->setClickHandler(
      [self = weak_from_this(), sender = std::weak_ptr<platform::Button>(button), action] {
        std::shared_ptr<BookmarkListViewController> list = self.lock();
        std::shared_ptr<platform::Button> clicked = sender.lock();
        if (list && clicked) {
          ((*list).*action)(*clicked);
        }
      });
  return button;
}

std::shared_ptr<platform::View> BookmarkListViewController::actionsCell(
    const Bookmark& bookmark, std::shared_ptr<platform::View> reusable) {
  std::shared_ptr<platform::Stack> cell = std::dynamic_pointer_cast<platform::Stack>(reusable);
  if (!cell) {
    cell = platform_.widgets().makeStack(platform::Orientation::Horizontal);
    cell->setSpacing(kRowButtonSpacing);
    cell->setAlignment(platform::Alignment::Center);
    cell->setInsets(platform::Insets{0, kFirstRowButtonInset, 0, 0});
  }
  // Made anew on every request, so each shows its flag as it is now.
  cell->removeAllArrangedViews();
  for (const Switch& which : kSwitches) {
    const bool on = bookmark.*which.flag;
    cell->addArrangedView(makeRowButton(on ? which.symbolWhenOn : which.symbolWhenOff,
                                        on ? which.toolTipWhenOn : which.toolTipWhenOff,
                                        which.action));
  }
  cell->addArrangedView(
      makeRowButton(kEditSymbol, kEditToolTip, &BookmarkListViewController::editBookmark));
  cell->addArrangedView(
      makeRowButton(kDeleteSymbol, kDeleteToolTip, &BookmarkListViewController::deleteBookmark));
  return cell;
}

void BookmarkListViewController::tableViewDoubleClick() {
  const int row = tableView_->selectedRow();
  const Bookmark* stored = row < 0 ? nullptr : storedBookmark(static_cast<std::size_t>(row));
  if (!stored) {
    return;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->openBookmarkInPopover(Bookmark(*stored));
  }
}

// ---- the row buttons ----

std::optional<std::size_t> BookmarkListViewController::rowOf(const platform::View& sender) const {
  const int row = tableView_ ? tableView_->rowForView(sender) : -1;
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(row);
}

std::optional<std::size_t> BookmarkListViewController::storedPosition(std::size_t row) const {
  if (row >= rows_.size()) {
    return std::nullopt;
  }
  return store_.positionOf(rows_[row].id, rows_[row].position);
}

const Bookmark* BookmarkListViewController::storedBookmark(std::size_t row) const {
  const std::optional<std::size_t> position = storedPosition(row);
  return position ? &store_.bookmarks()[*position] : nullptr;
}

void BookmarkListViewController::toggle(const Switch& which, const platform::View& sender) {
  const std::optional<std::size_t> row = rowOf(sender);
  if (!row || delegate_.expired()) {
    return;
  }
  // The row's own record, as the store has it now: another record may share its id.
  const std::optional<std::size_t> position = storedPosition(*row);
  if (!position) {
    return;
  }
  Bookmark changed = store_.bookmarks()[*position];
  changed.*which.flag = !(changed.*which.flag);
  // A failed save is kept in memory and told by the bookmarks file's keeper.
  static_cast<void>(store_.replaceBookmark(*position, std::move(changed)));
}

void BookmarkListViewController::togglePin(const platform::View& sender) {
  toggle(kSwitches[0], sender);
}

void BookmarkListViewController::toggleMenuBar(const platform::View& sender) {
  toggle(kSwitches[1], sender);
}

void BookmarkListViewController::toggleReload(const platform::View& sender) {
  toggle(kSwitches[2], sender);
}

void BookmarkListViewController::toggleAlwaysOnTop(const platform::View& sender) {
  toggle(kSwitches[3], sender);
}

void BookmarkListViewController::toggleDetach(const platform::View& sender) {
  toggle(kSwitches[4], sender);
}

void BookmarkListViewController::toggleSystemBrowser(const platform::View& sender) {
  toggle(kSwitches[5], sender);
}

void BookmarkListViewController::editBookmark(const platform::View& sender) {
  const std::optional<std::size_t> row = rowOf(sender);
  if (!row || delegate_.expired()) {
    return;
  }
  const std::optional<std::size_t> position = storedPosition(*row);
  if (!position) {
    return;
  }
  const Bookmark& shown = store_.bookmarks()[*position];
  showBookmarkDialog(platform_, &shown,
                     weakly(weak_from_this(),
                            [id = shown.id, seenAt = *position](BookmarkListViewController& self,
                                                                std::optional<BookmarkEdit> edit) {
                              if (edit) {
                                self.storeEdit(id, seenAt, *edit);
                              }
                            }));
}

void BookmarkListViewController::storeEdit(const std::string& id, std::size_t seenAt,
                                           const BookmarkEdit& edit) {
  // The bookmarks file may have changed while the dialog was open (a sync, another program,
  // the popover saving its size): the edit goes into the record as stored now, found again
  // by its id and where it was, and everything else of the record stays as saved meanwhile.
  const std::optional<std::size_t> position = store_.positionOf(id, seenAt);
  if (!position) {
    platform_.log().log(LogLevel::Debug,
                        "BookmarkList - The edited bookmark was removed while its editor was "
                        "open; the edit is not stored");
    return;
  }
  Bookmark edited = store_.bookmarks()[*position];
  edit.applyTo(edited);
  // A failed save is kept in memory and told by the bookmarks file's keeper.
  static_cast<void>(store_.replaceBookmark(*position, std::move(edited)));
}

void BookmarkListViewController::addButtonClicked() {
  if (delegate_.expired()) {
    return;
  }
  showBookmarkDialog(platform_, nullptr,
                     weakly(weak_from_this(),
                            [](BookmarkListViewController& self, std::optional<BookmarkEdit> edit) {
                              if (edit) {
                                self.storeNewBookmark(*edit);
                              }
                            }));
}

void BookmarkListViewController::storeNewBookmark(const BookmarkEdit& edit) {
  Bookmark created = store_.factory().make(edit.title, edit.url);
  edit.applyTo(created);
  // A failed save is kept in memory and told by the bookmarks file's keeper.
  static_cast<void>(store_.addBookmark(std::move(created)));
}

void BookmarkListViewController::deleteBookmark(const platform::View& sender) {
  const std::optional<std::size_t> row = rowOf(sender);
  if (!row) {
    return;
  }
  const std::optional<std::size_t> position = storedPosition(*row);
  if (!position) {
    return;
  }
  const Bookmark bookmark = store_.bookmarks()[*position];
  const std::size_t seenAt = *position;
  platform::Alert alert;
  alert.message = tr("Delete Bookmark");
  alert.informativeText = formatText(tr("Are you sure you want to delete \"%s\"?"),
                                     {platform::shownTitle(bookmark.title)});
  alert.buttons = {tr("Delete"), tr("Cancel")};
  alert.style = platform::AlertStyle::Warning;
  platform_.dialogs().beginAlert(
      alert, weakly(weak_from_this(), [id = bookmark.id, seenAt](BookmarkListViewController& self,
                                                                 int response) {
        if (response != platform::kFirstButtonResponse || self.delegate_.expired()) {
          return;
        }
        // Only the row's own record goes, even where another one shares its id; one removed
        // while the question was up stays removed.
        if (const std::optional<std::size_t> stillAt = self.store_.positionOf(id, seenAt)) {
          static_cast<void>(self.store_.removeBookmark(*stillAt));
        }
      }));
}

// ---- import and export ----

void BookmarkListViewController::showResult(platform::Alert alert) {
  platform::Window* window = root_ ? root_->window() : nullptr;
  if (window) {
    platform_.dialogs().beginSheet(alert, *window, {});
  } else {
    platform_.dialogs().beginAlert(alert, {});
  }
}

void BookmarkListViewController::importButtonClicked() {
  platform::FilePanel panel;
  panel.title = tr("Import Bookmarks");
  panel.jsonOnly = true;
  platform_.application().activate();
  platform_.dialogs().runOpenPanel(
      panel, weakly(weak_from_this(),
                    [](BookmarkListViewController& self, std::optional<std::string> path) {
                      if (!path) {
                        return;
                      }
                      const Result<void> imported = self.store_.importBookmarks(*path);
                      if (!imported.ok() && imported.error().code == BookmarkStore::kNotSaved) {
                        // Merged into the list (the table shows them), but not into the file.
                        self.showResult(resultAlert(
                            tr("Import Failed"),
                            formatText(tr("The bookmarks were imported but could not be saved "
                                          "(%s). They are kept while Wrenlight runs, which tries "
                                          "again to save them."),
                                       {imported.error().description}),
                            platform::AlertStyle::Critical));
                        return;
                      }
                      if (!imported.ok()) {
                        self.showResult(resultAlert(tr("Import Failed"),
                                                    tr("The file could not be read. Please check "
                                                       "the format."),
                                                    platform::AlertStyle::Critical));
                        return;
                      }
                      self.showResult(resultAlert(tr("Import Successful"),
                                                  tr("Bookmarks have been imported successfully."),
                                                  platform::AlertStyle::Warning));
                    }));
}

void BookmarkListViewController::exportButtonClicked() {
  platform::FilePanel panel;
  panel.title = tr("Export Bookmarks");
  panel.jsonOnly = true;
  panel.proposedName = std::string(kExportFileName);
  platform_.application().activate();
  platform_.dialogs().runSavePanel(
      panel, weakly(weak_from_this(), [](BookmarkListViewController& self,
                                         std::optional<std::string> path) {
        if (!path) {
          return;
        }
        // Every bookmark, whatever the search shows, as the store has them now.
        const Result<std::string> bytes =
            encodeBookmarks({self.store_.bookmarks()}, JsonLayout::Pretty);
        // Written the way the store writes its own file: a failure half-way
        // (a full disk) leaves a file already there as it was.
        FileSystem& storeFileSystem = self.store_.fileSystem();
        const bool written =
            bytes.ok() && replaceFileAtomically(storeFileSystem, *path, *bytes).ok();
        if (written) {
          self.showResult(resultAlert(tr("Export Successful"),
                                      tr("Your bookmarks have been saved as a JSON "
                                         "file."),
                                      platform::AlertStyle::Warning));
        } else {
          self.showResult(resultAlert(tr("Export Failed"), tr("The file could not be saved."),
                                      platform::AlertStyle::Critical));
        }
      }));
}

}  // namespace wrenlight
