/*
 * Records which views were put into stacks, grids and overlays, and with what settings, in plain
 * lists without any layout. Each add calls adopt() first and then stores the entry; a container
 * that drops views itself calls disown() for them. releaseChild() works from the child's side and
 * removes what is stored for that one view. Queries report views in the order they were added.
 */
#include "tests/fake/FakeContainers.h"

#include <algorithm>

namespace wrenlight::fake {
namespace {

// Works on any list whose entries have a `view` member, and compares addresses, not contents.
template <typename Entries>
void eraseView(Entries& entries, const platform::View* view) {
  std::erase_if(entries, [view](const auto& entry) { return entry.view.get() == view; });
}

}  // namespace

// ---- FakeStack ----

void FakeStack::addArrangedView(std::shared_ptr<platform::View> view, platform::StackItem item) {
  // Adopted before the move, which leaves `view` empty.
  adopt(view);
  arranged_.push_back({std::move(view), item});
}

void FakeStack::setCustomSpacing(double spacing, const platform::View& after) {
  customSpacing_[&after] = spacing;
}

void FakeStack::removeAllArrangedViews() {
  // The stack is already empty while the views are disowned, so nothing called from there can find
  // a stale entry; `old` keeps the views alive meanwhile.
  std::vector<Arranged> old = std::move(arranged_);
  arranged_.clear();
  customSpacing_.clear();
  for (const Arranged& entry : old) {
    disown(entry.view);
  }
}

std::vector<std::shared_ptr<platform::View>> FakeStack::arrangedViews() const {
  std::vector<std::shared_ptr<platform::View>> views;
  for (const Arranged& entry : arranged_) {
    views.push_back(entry.view);
  }
  return views;
}

std::optional<platform::StackItem> FakeStack::itemFor(const platform::View& view) const {
  for (const Arranged& entry : arranged_) {
    if (entry.view.get() == &view) {
      return entry.item;
    }
  }
  return std::nullopt;
}

std::optional<double> FakeStack::customSpacingAfter(const platform::View& view) const {
  auto found = customSpacing_.find(&view);
  if (found == customSpacing_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void FakeStack::releaseChild(FakeView& child) {
  const platform::View* view = &child;
  // The spacing is keyed by address alone. Left behind, it could apply to a later view that
  // happens to get the same address.
  customSpacing_.erase(view);
  eraseView(arranged_, view);
}

// ---- FakeGrid ----

void FakeGrid::attach(std::shared_ptr<platform::View> view, int column, int row, int columnSpan,
                      platform::GridPlacement placement) {
  adopt(view);
  cells_.push_back({std::move(view), column, row, columnSpan, placement});
}

std::shared_ptr<platform::View> FakeGrid::at(int column, int row) const {
  const Cell* cell = cellAt(column, row);
  return cell ? cell->view : nullptr;
}

// Matches a cell's first column only: a view attached at column 0, row 2 with a span of 2 is found
// at 0, 2 but not at 1, 2. If two views share a position, the earlier one is returned.
const FakeGrid::Cell* FakeGrid::cellAt(int column, int row) const {
  for (const Cell& cell : cells_) {
    if (cell.column == column && cell.row == row) {
      return &cell;
    }
  }
  return nullptr;
}

std::vector<std::shared_ptr<platform::View>> FakeGrid::children() const {
  std::vector<std::shared_ptr<platform::View>> views;
  for (const Cell& cell : cells_) {
    views.push_back(cell.view);
  }
  return views;
}

void FakeGrid::releaseChild(FakeView& child) {
  eraseView(cells_, &child);
}

// ---- FakeOverlay ----

void FakeOverlay::setMainView(std::shared_ptr<platform::View> view, platform::Insets margins) {
  // The old main view is disowned before its pointer is overwritten, as nothing here would know it
  // afterwards.
  if (mainView_) {
    disown(mainView_);
  }
  adopt(view);
  mainView_ = std::move(view);
  mainMargins_ = margins;
}

void FakeOverlay::addOverlaidView(std::shared_ptr<platform::View> view,
                                  platform::OverlayPlacement placement) {
  adopt(view);
  overlaid_.push_back({std::move(view), placement});
}

std::vector<std::shared_ptr<platform::View>> FakeOverlay::children() const {
  std::vector<std::shared_ptr<platform::View>> views;
  // The main view comes first, if there is one, then the overlaid views.
  if (mainView_) {
    views.push_back(mainView_);
  }
  for (const Overlaid& entry : overlaid_) {
    views.push_back(entry.view);
  }
  return views;
}

void FakeOverlay::releaseChild(FakeView& child) {
  const platform::View* view = &child;
  if (mainView_.get() == view) {
    mainView_.reset();
  }
  eraseView(overlaid_, view);
}

}  // namespace wrenlight::fake
