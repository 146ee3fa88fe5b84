/*
 * Stands in for the layout containers of a user interface, so that a test can read back how views
 * were laid out. The inline setters only store a value for the matching getter. Each container
 * also keeps a list of small structs that pair a child with the item, cell or placement it was
 * added with. Those structs hold shared pointers, so a child lives at least as long as its entry.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Views.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// The layout containers: they keep their children and the parameters they were given.

class FakeStack : public platform::Stack, public FakeContainerView {
 public:
  struct Arranged {
    std::shared_ptr<platform::View> view;
    platform::StackItem item;
  };

  explicit FakeStack(platform::Orientation orientation) : orientation_(orientation) {}

  void setSpacing(double spacing) override { spacing_ = spacing; }
  void setAlignment(platform::Alignment alignment) override { alignment_ = alignment; }
  void setInsets(platform::Insets insets) override { insets_ = insets; }
  // Default arguments follow the static type of the call: through a platform::Stack the defaults
  // declared there apply, not this one, so the two should agree.
  void addArrangedView(std::shared_ptr<platform::View> view,
                       platform::StackItem item = {}) override;
  void setCustomSpacing(double spacing, const platform::View& after) override;
  void removeAllArrangedViews() override;
  std::vector<std::shared_ptr<platform::View>> arrangedViews() const override;

  platform::Orientation orientation() const { return orientation_; }
  double spacing() const { return spacing_; }
  platform::Alignment alignment() const { return alignment_; }
  platform::Insets insets() const { return insets_; }
  const std::vector<Arranged>& arranged() const { return arranged_; }
  // How `view` was added; none when it is no child.
  std::optional<platform::StackItem> itemFor(const platform::View& view) const;
  std::optional<double> customSpacingAfter(const platform::View& view) const;

  // The vector is returned by value, so a caller can walk it while the stack changes, and its
  // shared pointers keep the views alive meanwhile.
  std::vector<std::shared_ptr<platform::View>> children() const override { return arrangedViews(); }
  void releaseChild(FakeView& child) override;

 private:
  platform::Orientation orientation_;
  double spacing_ = 0;
  platform::Alignment alignment_ = platform::Alignment::Fill;
  platform::Insets insets_;
  std::vector<Arranged> arranged_;
  // Keyed by the view's address and owning nothing: an entry has a meaning only while that view
  // lives, since a later view could be given the same address.
  std::map<const platform::View*, double> customSpacing_;
};

class FakeGrid : public platform::Grid, public FakeContainerView {
 public:
  // A cell is identified by where it starts: with column 1 and columnSpan 2 it covers columns 1
  // and 2, but its start is column 1.
  struct Cell {
    std::shared_ptr<platform::View> view;
    int column = 0;
    int row = 0;
    int columnSpan = 1;
    platform::GridPlacement placement;
  };

  void setRowSpacing(double spacing) override { rowSpacing_ = spacing; }
  void setColumnSpacing(double spacing) override { columnSpacing_ = spacing; }
  void attach(std::shared_ptr<platform::View> view, int column, int row, int columnSpan = 1,
              platform::GridPlacement placement = {}) override;

  double rowSpacing() const { return rowSpacing_; }
  double columnSpacing() const { return columnSpacing_; }
  // In the order they were attached.
  const std::vector<Cell>& cells() const { return cells_; }
  // The view whose cell starts at (column, row), or none.
  std::shared_ptr<platform::View> at(int column, int row) const;
  // The cell that starts at (column, row), or none.
  const Cell* cellAt(int column, int row) const;

  std::vector<std::shared_ptr<platform::View>> children() const override;
  void releaseChild(FakeView& child) override;

 private:
  double rowSpacing_ = 0;
  double columnSpacing_ = 0;
  // Growing this vector can move its cells, so a pointer or reference to one must not be kept
  // across an attach.
  std::vector<Cell> cells_;
};

class FakeOverlay : public platform::Overlay, public FakeContainerView {
 public:
  struct Overlaid {
    std::shared_ptr<platform::View> view;
    platform::OverlayPlacement placement;
  };

  void setMainView(std::shared_ptr<platform::View> view, platform::Insets margins = {}) override;
  void addOverlaidView(std::shared_ptr<platform::View> view,
                       platform::OverlayPlacement placement) override;

  const std::shared_ptr<platform::View>& mainView() const { return mainView_; }
  platform::Insets mainViewMargins() const { return mainMargins_; }
  // Bottom to top.
  const std::vector<Overlaid>& overlaid() const { return overlaid_; }

  // The main view first, then the overlaid ones bottom to top.
  std::vector<std::shared_ptr<platform::View>> children() const override;
  void releaseChild(FakeView& child) override;

 private:
  // Null until a main view is set.
  std::shared_ptr<platform::View> mainView_;
  platform::Insets mainMargins_;
  std::vector<Overlaid> overlaid_;
};

}  // namespace wrenlight::fake
