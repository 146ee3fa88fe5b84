/*
 * A table that holds cell views in a map keyed by column id and row, and fills it through cell(),
 * which asks the data source. The source is held weakly; once it is gone the table has no rows.
 * reloadData() asks for no cells: it trims the map and the selection to the new row count. Hosting
 * follows the map, so a view that leaves it is disowned or has been released by a move.
 */
#include "tests/fake/FakeTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Callbacks.h"

namespace wrenlight::fake {

void FakeTable::addColumn(std::string id, std::string title, double width) {
  columns_.push_back({std::move(id), std::move(title), width});
}

void FakeTable::reloadData() {
  ++reloadCount_;
  const int count = rows();
  // With 3 rows left, the cells of rows 0 to 2 stay and those from row 3 on go. Each is disowned
  // before it is erased, since someone else may still hold the view and would otherwise find this
  // table as its host.
  std::erase_if(cells_, [this, count](const auto& entry) {
    if (entry.first.second < count) {
      return false;
    }
    disown(entry.second);
    return true;
  });
  if (selectedRow_ >= count) {
    selectedRow_ = -1;
  }
  platform::callHandler(reloadObserver_);
}

int FakeTable::rowForView(const platform::View& view) const {
  // The view may be a cell or sit anywhere inside one (a button in a row of buttons).
  for (const platform::View* current = &view; current;
       current = FakeView::from(current) ? FakeView::from(current)->parentView() : nullptr) {
    for (const auto& [key, cellView] : cells_) {
      if (cellView.get() == current) {
        return key.second;
      }
    }
  }
  return -1;
}

int FakeTable::rows() const {
  auto source = dataSource_.lock();
  return source ? source->numberOfRows() : 0;
}

std::shared_ptr<platform::View> FakeTable::cell(std::string_view columnId, int row) {
  const bool known =
      std::any_of(columns_.begin(), columns_.end(),
                  [columnId](const Column& column) { return column.id == columnId; });
  if (!known) {
    ADD_FAILURE() << "the table has no column \"" << columnId << "\"";
    return nullptr;
  }
  auto source = dataSource_.lock();
  if (!source || row < 0 || row >= source->numberOfRows()) {
    return nullptr;
  }
  std::pair<std::string, int> key{std::string(columnId), row};
  std::shared_ptr<platform::View> reusable;
  if (auto found = cells_.find(key); found != cells_.end()) {
    reusable = found->second;
  }
  std::shared_ptr<platform::View> view = source->viewForCell(columnId, row, reusable);
  if (reusable && reusable != view) {
    disown(reusable);
  }
  // Adopt before storing. For a reused view this table is already the host, so moveTo() calls
  // releaseChild() here, which erases the view's entry; stored first, the cell would be lost
  // again.
  if (view) {
    adopt(view);
    cells_[key] = view;
  } else {
    cells_.erase(key);
  }
  return view;
}

std::vector<std::shared_ptr<platform::View>> FakeTable::cellsInColumn(std::string_view columnId) {
  std::vector<std::shared_ptr<platform::View>> views;
  const int count = rows();
  for (int row = 0; row < count; ++row) {
    views.push_back(cell(columnId, row));
  }
  return views;
}

void FakeTable::select(int row) {
  // A row outside the table clears the selection instead of keeping the old one.
  selectedRow_ = row >= 0 && row < rows() ? row : -1;
}

bool FakeTable::doubleClick(int row) {
  if (!isInteractive() || row < 0 || row >= rows()) {
    return false;
  }
  select(row);
  platform::callHandler(doubleClick_);
  return true;
}

bool FakeTable::doubleClickBelowRows() {
  if (!isInteractive()) {
    return false;
  }
  selectedRow_ = -1;
  platform::callHandler(doubleClick_);
  return true;
}

std::vector<std::shared_ptr<platform::View>> FakeTable::children() const {
  // Row by row, each left to right, as they are shown.
  std::vector<std::shared_ptr<platform::View>> views;
  // The map sorts by column id before row, so its last entry need not have the highest row: with
  // cells ("a", 5) and ("b", 2) the last is row 2, but the loop must reach row 5.
  const int lastRow =
      cells_.empty()
          ? -1
          : std::max_element(cells_.begin(), cells_.end(), [](const auto& a, const auto& b) {
              return a.first.second < b.first.second;
            })->first.second;
  for (int row = 0; row <= lastRow; ++row) {
    for (const Column& column : columns_) {
      if (auto found = cells_.find(std::pair{column.id, row}); found != cells_.end()) {
        views.push_back(found->second);
      }
    }
  }
  return views;
}

void FakeTable::releaseChild(FakeView& child) {
  const platform::View* view = &child;
  std::erase_if(cells_, [view](const auto& entry) { return entry.second.get() == view; });
}

}  // namespace wrenlight::fake
