#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookmark_list/BookmarkListViewControllerDelegate.h"
#include "model/Bookmark.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "model/Translation.h"
#include "platform/Platform.h"

namespace wrenlight {

struct BookmarkEdit;

// The content of the bookmarks manager window: a search field and the "Import", "Export" and
// "+ New Bookmark" buttons above a table of every bookmark (title, address, and a strip of
// eight buttons that switch the bookmark's flags, edit it and delete it). Its rows hold where
// their bookmarks are in the store and read them from there; they are shown again whenever
// the store announces a change to something they show.
// Always made through `create` and held by a shared pointer: the table and the notification
// centre hold it only weakly.
class BookmarkListViewController : public platform::TableDataSource,
                                   public std::enable_shared_from_this<BookmarkListViewController> {
 public:
  static constexpr platform::Size kViewSize{950, 500};
  static constexpr double kRowHeight = 32;
  static constexpr double kRowButtonWidth = 32;

  static constexpr std::string_view kTitleColumn = "title";
  static constexpr std::string_view kURLColumn = "url";
  static constexpr std::string_view kActionsColumn = "actions";

  struct Column {
    std::string_view id;
    std::string_view title;
    double width;
  };
  static constexpr std::array<Column, 3> kColumns{{
      {kTitleColumn, trNoop("Title"), 180},
      {kURLColumn, trNoop("URL"), 280},
      {kActionsColumn, trNoop("Actions"), 280},
  }};

  // A row button that switches one flag of its bookmark: the symbol and tool tip it shows for
  // either value. What follows the stored change (the menu, the tray items, a window's level,
  // these rows) follows from the store's announcement.
  struct Switch {
    bool Bookmark::*flag;
    platform::Symbol symbolWhenOn;
    platform::Symbol symbolWhenOff;
    std::string_view toolTipWhenOn;
    std::string_view toolTipWhenOff;
    void (BookmarkListViewController::*action)(const platform::View& sender);
  };
  // A shown row: where its bookmark was in the store when the rows were made, and its id, so
  // that a row whose record has moved finds it again.
  struct Row {
    std::size_t position;
    std::string id;
  };
  static const std::array<Switch, 6> kSwitches;

  static std::shared_ptr<BookmarkListViewController> create(platform::Platform& platform,
                                                            BookmarkStore& bookmarks,
                                                            NotificationCenter& notifications);
  BookmarkListViewController(const BookmarkListViewController&) = delete;
  BookmarkListViewController& operator=(const BookmarkListViewController&) = delete;

  void setDelegate(std::weak_ptr<BookmarkListViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::weak_ptr<BookmarkListViewControllerDelegate>& delegate() const { return delegate_; }

  // The root view, built on first request; from then on the list follows the store.
  std::shared_ptr<platform::View> view();
  bool isViewLoaded() const { return root_ != nullptr; }

  void bookmarksDidChange(const BookmarkChange& change);
  // Shows every stored bookmark again; an active search is dropped, the field keeps its text.
  void reloadBookmarks();
  // Shows the bookmarks whose title, or else address, contains the search text, ignoring case.
  void searchFieldChanged();
  // Gives the keyboard to the search field.
  void focusSearchField();

  // TableDataSource
  int numberOfRows() override;
  std::shared_ptr<platform::View> viewForCell(std::string_view columnId, int row,
                                              std::shared_ptr<platform::View> reusable) override;

  void tableViewDoubleClick();
  void addButtonClicked();
  void importButtonClicked();
  void exportButtonClicked();

  // The row buttons' actions; each acts on the bookmark of the row its button sits in.
  void togglePin(const platform::View& sender);
  void toggleMenuBar(const platform::View& sender);
  void toggleReload(const platform::View& sender);
  void toggleAlwaysOnTop(const platform::View& sender);
  void toggleDetach(const platform::View& sender);
  void toggleSystemBrowser(const platform::View& sender);
  void editBookmark(const platform::View& sender);
  void deleteBookmark(const platform::View& sender);

  // The rows shown (row i shows the record of element i).
  const std::vector<Row>& rows() const { return rows_; }

  platform::Table* tableView() const { return tableView_.get(); }
  platform::TextField* searchField() const { return searchField_.get(); }
  platform::Button* addButton() const { return addButton_.get(); }
  platform::Button* importButton() const { return importButton_.get(); }
  platform::Button* exportButton() const { return exportButton_.get(); }

 private:
  BookmarkListViewController(platform::Platform& platform, BookmarkStore& bookmarks,
                             NotificationCenter& notifications);

  void loadView();
  void viewDidLoad();
  std::shared_ptr<platform::Button> makeButton(std::string title, std::string_view toolTip,
                                               double width,
                                               void (BookmarkListViewController::*action)());
  std::shared_ptr<platform::View> textCell(std::string_view columnId, const Bookmark& bookmark,
                                           std::shared_ptr<platform::View> reusable);
  std::shared_ptr<platform::View> actionsCell(const Bookmark& bookmark,
                                              std::shared_ptr<platform::View> reusable);
  std::shared_ptr<platform::Button> makeRowButton(
      platform::Symbol symbol, std::string_view toolTip,
      void (BookmarkListViewController::*action)(const platform::View& sender));

  // The row `sender` sits in, when it is a shown row.
  std::optional<std::size_t> rowOf(const platform::View& sender) const;
  // Where the store keeps the bookmark of `row` now.
  std::optional<std::size_t> storedPosition(std::size_t row) const;
  // The bookmark of `row` as stored now, if it is still there.
  const Bookmark* storedBookmark(std::size_t row) const;
  void toggle(const Switch& which, const platform::View& sender);
  // Stores what the editor answered for the record that was at `seenAt` with `id`, into
  // that record as stored now; nothing when it has gone.
  void storeEdit(const std::string& id, std::size_t seenAt, const BookmarkEdit& edit);
  // Appends a new bookmark made of what the editor answered.
  void storeNewBookmark(const BookmarkEdit& edit);
  // Shows an import or export result over the window, or on its own without one.
  void showResult(platform::Alert alert);

  platform::Platform& platform_;
  BookmarkStore& store_;
  NotificationCenter& notifications_;

  std::shared_ptr<platform::Stack> root_;
  std::shared_ptr<platform::Table> tableView_;
  std::shared_ptr<platform::Button> addButton_;
  std::shared_ptr<platform::Button> importButton_;
  std::shared_ptr<platform::Button> exportButton_;
  std::shared_ptr<platform::TextField> searchField_;
  std::weak_ptr<BookmarkListViewControllerDelegate> delegate_;
  std::vector<Row> rows_;
  // Whether a search leaves some bookmarks out of the rows.
  bool isFiltered_ = false;
  NotificationCenter::Registration bookmarksRegistration_;
};

}  // namespace wrenlight
