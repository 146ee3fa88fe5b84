/*
 * Checks where a popover goes relative to the icon or point that opened it. The frame is centred
 * on the anchor and hangs from its bottom edge, goes above the anchor when there is no room below,
 * and is kept inside the work area. The requested size comes back unchanged, even where it does
 * not fit. Each case gives an anchor, a size and a work area, and the exact frame expected in
 * pixels.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/PopoverPlacement.h"

namespace wrenlight::platform {
namespace {

// A 1280 x 800 screen with a 32-pixel panel: at the top, the work area starts below it; at
// the bottom, it ends above it.
constexpr PixelRect kBelowTopPanel{0, 32, 1280, 768};
// Both areas are 768 high but end at different places: the one above at 32 + 768 = 800, this one
// at 768.
constexpr PixelRect kAboveBottomPanel{0, 0, 1280, 768};

struct PlacementCase {
  const char* name;
  Rect anchor;
  int width;
  int height;
  PixelRect workArea;
  PixelRect frame;
};

// GoogleTest finds this through the argument's namespace and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class PopoverPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PopoverPlacementTest, HangsBelowTheAnchorInsideTheWorkArea) {
  const PlacementCase& c = GetParam();
  const PixelRect frame = popoverFrame(c.anchor, c.width, c.height, c.workArea);
  // Comparing all four numbers as one array puts the whole frame into the failure message.
  EXPECT_EQ((std::array{frame.x, frame.y, frame.width, frame.height}),
            (std::array{c.frame.x, c.frame.y, c.frame.width, c.frame.height}));
}

// An icon from 600 to 624 has its centre at 612, so a width of 400 starts at 412. With the centre
// at 1262, 600 pixels would start at 962, but the last fitting position is 1280 - 600 = 680. An
// anchor from 772 to 796 has no room below, so the top becomes 772 - 300 = 472; with room on
// neither side it is 768 - 600 = 168. Too large a frame keeps the left or top edge. Sums are
// rounded, not their parts: 4.4 + 23.2 = 27.6 gives 28, not 27.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopoverPlacementTest,
    ::testing::Values(PlacementCase{"centred_below_an_icon_never_over_the_panel",
                                    {{600, 4}, {24, 24}},
                                    400,
                                    300,
                                    kBelowTopPanel,
                                    {412, 32, 400, 300}},
                      PlacementCase{
                          "right_at_the_bottom_of_an_icon_that_ends_where_the_work_area_starts",
                          {{600, 8}, {24, 24}},
                          400,
                          300,
                          kBelowTopPanel,
                          {412, 32, 400, 300}},
                      PlacementCase{"below_a_clicked_point",
                                    {{640, 16}, {0, 0}},
                                    600,
                                    700,
                                    kBelowTopPanel,
                                    {340, 32, 600, 700}},
                      PlacementCase{"kept_off_the_right_edge",
                                    {{1250, 4}, {24, 24}},
                                    600,
                                    700,
                                    kBelowTopPanel,
                                    {680, 32, 600, 700}},
                      PlacementCase{"kept_off_the_left_edge",
                                    {{2, 4}, {24, 24}},
                                    600,
                                    700,
                                    kBelowTopPanel,
                                    {0, 32, 600, 700}},
                      PlacementCase{"above_a_bottom_panel",
                                    {{600, 772}, {24, 24}},
                                    400,
                                    300,
                                    kAboveBottomPanel,
                                    {412, 472, 400, 300}},
                      PlacementCase{"no_room_above_or_below_sits_at_the_bottom",
                                    {{600, 300}, {24, 24}},
                                    400,
                                    600,
                                    kAboveBottomPanel,
                                    {412, 168, 400, 600}},
                      PlacementCase{"taller_than_the_work_area_starts_at_its_top",
                                    {{600, 4}, {24, 24}},
                                    400,
                                    900,
                                    kBelowTopPanel,
                                    {412, 32, 400, 900}},
                      PlacementCase{"wider_than_the_work_area_starts_at_its_left",
                                    {{600, 4}, {24, 24}},
                                    1400,
                                    300,
                                    kBelowTopPanel,
                                    {0, 32, 1400, 300}},
                      PlacementCase{"half_points_round_to_pixels",
                                    {{100.5, 4.4}, {23, 23.2}},
                                    100,
                                    100,
                                    kAboveBottomPanel,
                                    {62, 28, 100, 100}},
                      PlacementCase{"a_second_monitor_to_the_right",
                                    {{1900, 10}, {24, 24}},
                                    600,
                                    700,
                                    PixelRect{1280, 40, 1920, 1040},
                                    {1612, 40, 600, 700}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace wrenlight::platform
