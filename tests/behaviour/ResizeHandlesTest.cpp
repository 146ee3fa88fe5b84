/*
 * Presses and drags the three strips at the edges of a browser view and follows the new size to
 * every place it must reach: the view, its preferred size, the delegate's reports and the window
 * around it. A table of drags covers the arithmetic and the limits, with the view alone, in a
 * window or in a popover. A second fixture covers how the strips are stacked and what happens when
 * the delegate or the view has gone. A drag counts after a press, which sets the point that the
 * steps are measured from.
 */
#include <gmock/gmock.h>

#include "browser/BrowserViewController.h"
#include "tests/behaviour/ControllerTest.h"

namespace wrenlight {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Every size a browser view reports, in order.
class RecordingDelegate : public BrowserViewControllerDelegate {
 public:
  void browserViewControllerDidResize(BrowserViewController&, double width,
                                      double height) override {
    reports.push_back({width, height});
  }
  void browserViewControllerUnreadCountDidChange(BrowserViewController&) override {}
  std::vector<Size> reports;
};

// What holds the view during the drag. A window must follow the view's size, while a popover must
// be left as it was.
enum class Host { Nothing, Window, Popover };
enum class Strip { Left, Right, Bottom };

// One drag of one strip: pressed at `from`, then dragged through `steps`, all on the screen
// (y grows downwards there). The view starts at 600 by 700 points.
struct DragCase {
  const char* name;
  Host host;
  Strip strip;
  // Positions and not increments: with the press at x 400, steps to 420 and 450 widen 600 to 620
  // and then to 650, not to 670.
  std::vector<Point> steps;
  // The size the view (and a window around it) ends with.
  Size size;
  // What the delegate is told, in order.
  std::vector<Size> reports;
  // The window's content area gets this size before the drag, as when the user drags the
  // window's own frame.
  std::optional<Size> windowResizedTo = std::nullopt;
  // When false, the steps come without a press before them. This and the field above have
  // defaults, so a row can end after its reports.
  bool pressed = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DragCase. Failures then show the row's name in place of its raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr Point kFrom{400, 400};
// As large as the view is at the start, so putting the view into the window does not change its
// size before the drag.
constexpr Rect kWindowContent{{100, 100}, {600, 700}};

class ResizeHandlesTest : public testing::ControllerTest,
                          public ::testing::WithParamInterface<DragCase> {
 protected:
  void SetUp() override { startStore({}); }

  // The fixture keeps its own reference to the delegate, so the reports can still be read after
  // the drag. In the rows without a host nothing calls view() before a strip is fetched, so the
  // strips must exist once this returns.
  std::shared_ptr<BrowserViewController> make() {
    auto controller = BrowserViewController::create(fake, store(), notifications);
    controller->setDelegate(delegate_);
    controller->loadBookmark(bookmark("B", "Sized", "https://b.example/"));
    return controller;
  }

  static fake::FakeDragStrip& strip(const BrowserViewController& controller, Strip which) {
    // The chosen area is dereferenced without a check, so the controller must already have made
    // its strips.
    ResizeArea* area = which == Strip::Left    ? controller.leftResizeArea()
                       : which == Strip::Right ? controller.rightResizeArea()
                                               : controller.bottomResizeArea();
    return dynamic_cast<fake::FakeDragStrip&>(*area->view());
  }

  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_P(ResizeHandlesTest, ADragSizesTheViewItsWindowAndTheDelegate) {
  const DragCase& c = GetParam();
  auto controller = make();
  // At most one of these two is set. Both stay null when the view has no host, and the checks at
  // the end go by that.
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::Popover> popover;
  if (c.host == Host::Window) {
    platform::WindowStyle style;
    style.miniaturizable = true;
    style.resizable = true;
    window = fake.makeWindow(kWindowContent, style);
    window->setContent(controller->view());
    // Afterwards the view has a size that no strip gave it, so a drag that started from a
    // remembered 600 by 700 would make the window jump.
    if (c.windowResizedTo) {
      window->setContentSize(*c.windowResizedTo);
    }
  } else if (c.host == Host::Popover) {
    popover = fake.makePopover();
    popover->setContent(controller->view());
    // The popover starts at the view's own 600 by 700, which is also the size it must still have
    // after the drag.
    popover->setContentSize(controller->presentationSize());
  }

  fake::FakeDragStrip& dragged = strip(*controller, c.strip);
  if (c.pressed) {
    ASSERT_TRUE(dragged.press(kFrom));
  }
  for (const Point& step : c.steps) {
    // The strip takes the step even in the row without a press; that such a drag is ignored shows
    // in the sizes and the empty reports, not in this result.
    ASSERT_TRUE(dragged.drag(step));
  }

  EXPECT_EQ(controller->preferredContentSize(), c.size);
  EXPECT_EQ(controller->view()->frameSize(), c.size);
  // The whole sequence is compared, so a report repeated for an unchanged size fails as surely as
  // a missing one.
  EXPECT_THAT(delegate_->reports, ElementsAreArray(c.reports));
  if (window) {
    // The top left corner stays; the window grows or shrinks at its right and bottom edges.
    auto& fakeWindow = dynamic_cast<fake::FakeWindow&>(*window);
    EXPECT_EQ(fakeWindow.contentRect(), (Rect{kWindowContent.origin, c.size}));
  }
  if (popover) {
    // The popover is the delegate's to resize; the view leaves it alone.
    EXPECT_EQ(popover->contentSize(), (Size{600, 700}));
  }
}

// Worked rows: dragging the left strip from 400 to 350 adds 50 and gives 650. Dragging the right
// strip to 0 would give 200, so 320 is used, and the two steps further inward report nothing
// because the size stays 320. The bottom strip dragged to -400 would give -100 and also stops at
// 320. The zero step moves nothing, yet reports 640 by 720, because the drag starts from the size
// the view really has. At the corner, 40 to the left is ignored and 30 down gives 730.
INSTANTIATE_TEST_SUITE_P(
    Drags, ResizeHandlesTest,
    ::testing::Values(DragCase{"RightStripDraggedRightWidens",
                               Host::Nothing,
                               Strip::Right,
                               {{420, 400}, {450, 400}},
                               {650, 700},
                               {{620, 700}, {650, 700}}},
                      DragCase{"LeftStripDraggedLeftWidensAndTheWindowsLeftEdgeStays",
                               Host::Window,
                               Strip::Left,
                               {{350, 400}},
                               {650, 700},
                               {{650, 700}}},
                      DragCase{"BottomStripDraggedDownMakesTheViewTallerAndTheWindowsTopStays",
                               Host::Window,
                               Strip::Bottom,
                               {{400, 430}},
                               {600, 730},
                               {{600, 730}}},
                      DragCase{"ShrinkingStopsAt320AndFurtherInwardStepsChangeNothing",
                               Host::Window,
                               Strip::Right,
                               {{0, 400}, {-50, 400}, {-60, 380}},
                               {320, 700},
                               {{320, 700}}},
                      DragCase{"TheHeightStopsAt320Too",
                               Host::Nothing,
                               Strip::Bottom,
                               {{400, -400}},
                               {600, 320},
                               {{600, 320}}},
                      DragCase{"AFirstZeroStepAdoptsTheSizeTheWindowGaveTheView",
                               Host::Window,
                               Strip::Right,
                               {{400, 400}},
                               {640, 720},
                               {{640, 720}},
                               Size{640, 720}},
                      DragCase{"InThePopoverTheViewAndTheDelegateChangeButNotThePopover",
                               Host::Popover,
                               Strip::Right,
                               {{450, 400}},
                               {650, 700},
                               {{650, 700}}},
                      DragCase{"AtTheBottomLeftCornerTheBottomStripChangesOnlyTheHeight",
                               Host::Window,
                               Strip::Bottom,
                               {{360, 430}},
                               {600, 730},
                               {{600, 730}}},
                      DragCase{"SideStripsIgnoreVerticalMovement",
                               Host::Nothing,
                               Strip::Left,
                               {{400, 500}, {400, 300}},
                               {600, 700},
                               {}},
                      DragCase{"ADragWithoutAPressIsIgnored",
                               Host::Window,
                               Strip::Right,
                               {{450, 400}},
                               {600, 700},
                               {},
                               std::nullopt,
                               false}),
    [](const ::testing::TestParamInfo<DragCase>& shown) { return shown.param.name; });

// Kept apart from the table's fixture because these tests take no DragCase.
class ResizeHandlesLayoutTest : public testing::ControllerTest {
 protected:
  void SetUp() override { startStore({}); }
};

TEST_F(ResizeHandlesLayoutTest, TheStripsLieAboveThePageWithTheBottomOneOnTopInTheCorners) {
  auto controller = BrowserViewController::create(fake, store(), notifications);
  auto& root = dynamic_cast<fake::FakeOverlay&>(*controller->view());
  std::vector<std::shared_ptr<platform::View>> overlaid;
  for (const fake::FakeOverlay::Overlaid& entry : root.overlaid()) {
    overlaid.push_back(entry.view);
  }
  // Bottom to top: the last ones lie above everything before them.
  ASSERT_GE(overlaid.size(), 3u);
  // The count asserted above keeps end() - 3 within the list. Just the last three are compared, so
  // other overlays may lie beneath the strips.
  EXPECT_THAT(
      std::vector(overlaid.end() - 3, overlaid.end()),
      ElementsAre(controller->leftResizeArea()->view(), controller->rightResizeArea()->view(),
                  controller->bottomResizeArea()->view()));
  // Counts from the top: 0 is the bottom strip, 1 the right one and 2 the left one. As the bottom
  // strip lies above the others, it is the one reached in the corners where they overlap.
  const auto placement = [&](std::size_t fromTop) { return root.overlaid().rbegin()[fromTop]; };
  using platform::Alignment;
  EXPECT_EQ(placement(2).placement.horizontal, Alignment::Leading);
  EXPECT_EQ(placement(1).placement.horizontal, Alignment::Trailing);
  EXPECT_EQ(placement(0).placement.vertical, Alignment::Trailing);
  EXPECT_EQ(controller->leftResizeArea()->view()->frameSize().width, 5);
  EXPECT_EQ(controller->bottomResizeArea()->view()->frameSize().height, 5);
}

TEST_F(ResizeHandlesLayoutTest, AViewWhoseDelegateIsGoneStillTakesTheNewSize) {
  auto controller = BrowserViewController::create(fake, store(), notifications);
  {
    // The test's own reference ends with this block, before any size changes.
    auto gone = std::make_shared<RecordingDelegate>();
    controller->setDelegate(gone);
  }
  controller->view();
  // Takes changes and not positions: 600 + 30 and 700 - 20 give 630 by 680.
  controller->handleResize(30, -20);
  EXPECT_EQ(controller->preferredContentSize(), (Size{630, 680}));
  EXPECT_EQ(controller->view()->frameSize(), (Size{630, 680}));
}

TEST_F(ResizeHandlesLayoutTest, AStripThatOutlivesItsViewDoesNothing) {
  auto delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<platform::DragStrip> strip;
  {
    auto controller = BrowserViewController::create(fake, store(), notifications);
    controller->setDelegate(delegate);
    controller->view();
    // This reference keeps the strip alive when the controller goes at the end of the block.
    strip = controller->rightResizeArea()->view();
  }
  auto& dragged = dynamic_cast<fake::FakeDragStrip&>(*strip);
  dragged.press(kFrom);
  // With a living controller this step would widen the view by 50 and be reported, so an empty
  // list shows that the strip no longer reaches anything.
  dragged.drag({kFrom.x + 50, kFrom.y});
  EXPECT_THAT(delegate->reports, IsEmpty());
}

}  // namespace
}  // namespace wrenlight
