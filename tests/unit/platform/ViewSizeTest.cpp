/*
 * Runs clampedViewSize over a table of wanted sizes and work areas and compares both sides of each
 * result. Width and height are clamped separately, with 320 as the lower bound and the work area
 * as the upper one. Where those bounds conflict the work area wins, and where the work area is
 * empty or not finite, 600 x 700 takes its place as the upper bound.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "platform/ViewSize.h"

namespace wrenlight::platform {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A 1280 x 800 screen less a 32-point panel along its top.
constexpr Rect kWorkArea{{0, 32}, {1280, 768}};

struct ViewSizeCase {
  const char* name;
  Size wanted;
  Rect workArea;
  Size shown;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const ViewSizeCase& c, std::ostream* out) {
  *out << c.name;
}

class ViewSizeTest : public ::testing::TestWithParam<ViewSizeCase> {};

TEST_P(ViewSizeTest, IsShownBetween320AndTheWorkArea) {
  const ViewSizeCase& c = GetParam();
  const Size shown = clampedViewSize(c.wanted, c.workArea);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The comparison is exact, so 480.5 x 360.25 must come back unrounded, and a NaN that got
  // through would equal nothing.
  EXPECT_EQ((std::array{shown.width, shown.height}), (std::array{c.shown.width, c.shown.height}));
}

// The upper bound is applied last: in a 300 x 200 work area, {100, -1} becomes {300, 200}, not
// {320, 320}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewSizeTest,
    ::testing::Values(
        ViewSizeCase{"a_normal_size_stays", {600, 700}, kWorkArea, {600, 700}},
        ViewSizeCase{"a_fractional_size_stays", {480.5, 360.25}, kWorkArea, {480.5, 360.25}},
        ViewSizeCase{"exactly_320_stays", {320, 320}, kWorkArea, {320, 320}},
        ViewSizeCase{"exactly_the_work_area_stays", {1280, 768}, kWorkArea, {1280, 768}},
        ViewSizeCase{"just_below_320_is_raised", {319.5, 319}, kWorkArea, {320, 320}},
        ViewSizeCase{"just_above_the_work_area_is_lowered", {1281, 769}, kWorkArea, {1280, 768}},
        ViewSizeCase{"1e308_is_the_work_area", {1e308, 1e308}, kWorkArea, {1280, 768}},
        ViewSizeCase{"40000_is_the_work_area", {40000, 40000}, kWorkArea, {1280, 768}},
        ViewSizeCase{
            "2147483648_is_the_work_area", {2147483648.0, 2147483648.0}, kWorkArea, {1280, 768}},
        ViewSizeCase{"minus_1e9_and_0_are_320", {-1e9, 0}, kWorkArea, {320, 320}},
        ViewSizeCase{
            "infinities_take_the_nearer_bound", {kInfinity, -kInfinity}, kWorkArea, {1280, 320}},
        ViewSizeCase{"not_a_number_is_320", {std::nan(""), std::nan("")}, kWorkArea, {320, 320}},
        ViewSizeCase{"each_side_on_its_own", {40000, 500}, kWorkArea, {1280, 500}},
        ViewSizeCase{"a_work_area_below_320_wins_over_the_minimum",
                     {600, 700},
                     {{0, 0}, {300, 200}},
                     {300, 200}},
        ViewSizeCase{"a_work_area_below_320_bounds_a_small_size_too",
                     {100, -1},
                     {{0, 0}, {300, 200}},
                     {300, 200}},
        ViewSizeCase{
            "no_work_area_allows_the_default_size_at_most", {40000, 40000}, {}, {600, 700}},
        ViewSizeCase{"no_work_area_keeps_a_smaller_size", {480, 360}, {}, {480, 360}},
        ViewSizeCase{"an_infinite_work_area_allows_the_default_size_at_most",
                     {1e308, 1e308},
                     {{0, 0}, {kInfinity, std::nan("")}},
                     {600, 700}}));

}  // namespace
}  // namespace wrenlight::platform
