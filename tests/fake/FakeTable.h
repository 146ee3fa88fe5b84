#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Views.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// A table that asks its data source for cells only when a test looks at them, the way a
// scrolling table asks for the rows it is about to show. The view it last got for a cell is
// handed back as the reusable view the next time that cell is asked for.
class FakeTable : public platform::Table, public FakeContainerView {
 public:
  struct Column {
    std::string id;
    std::string title;
    double width = 0;
  };

  void addColumn(std::string id, std::string title, double width) override;
  void setRowHeight(double height) override { rowHeight_ = height; }
  void setDataSource(std::weak_ptr<platform::TableDataSource> dataSource) override {
    dataSource_ = std::move(dataSource);
  }
  // Keeps the cells made so far for reuse, drops those of rows that are gone, and clears a
  // selection beyond the last row.
  void reloadData() override;
  int selectedRow() const override { return selectedRow_; }
  void setDoubleClickHandler(std::function<void()> handler) override {
    doubleClick_ = std::move(handler);
  }
  int rowForView(const platform::View& view) const override;

  const std::vector<Column>& columns() const { return columns_; }
  double rowHeight() const { return rowHeight_; }
  int reloadCount() const { return reloadCount_; }
  bool hasDataSource() const { return !dataSource_.expired(); }

  // The data source's number of rows (0 without one).
  int rows() const;
  // Asks the data source for the view of one cell; none without a data source or outside the
  // rows. Fails the test for an unknown column.
  std::shared_ptr<platform::View> cell(std::string_view columnId, int row);
  // Every cell of a column, top to bottom.
  std::vector<std::shared_ptr<platform::View>> cellsInColumn(std::string_view columnId);
  // The user clicks a row (-1 clears the selection).
  void select(int row);
  // The user double-clicks a row: it is selected, then the handler runs.
  bool doubleClick(int row);
  // The user double-clicks below the last row: nothing is selected, the handler runs.
  bool doubleClickBelowRows();
  // Runs after every reloadData, for tests that follow the order of what a controller does.
  void setReloadObserver(std::function<void()> observer) { reloadObserver_ = std::move(observer); }

  // The cells made so far.
  std::vector<std::shared_ptr<platform::View>> children() const override;
  void releaseChild(FakeView& child) override;

 private:
  std::vector<Column> columns_;
  double rowHeight_ = 0;
  std::weak_ptr<platform::TableDataSource> dataSource_;
  int reloadCount_ = 0;
  int selectedRow_ = -1;
  std::function<void()> doubleClick_;
  std::function<void()> reloadObserver_;
  std::map<std::pair<std::string, int>, std::shared_ptr<platform::View>, std::less<>> cells_;
};

}  // namespace wrenlight::fake
