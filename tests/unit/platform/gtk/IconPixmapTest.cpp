#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gtk/tray/IconPixmap.h"

namespace wrenlight::gtk {
namespace {

struct ScalesCase {
  const char* name;
  int longestSide;
  int screenScale;
  // The longer side of each picture drawn, largest first.
  std::vector<int> sides;
};

class IconPixmapScalesTest : public ::testing::TestWithParam<ScalesCase> {};

TEST_P(IconPixmapScalesTest, DrawsTheScreensPixelsOnePixelAPointAndThePanelSizesBetween) {
  const ScalesCase& c = GetParam();
  std::vector<int> sides;
  for (double scale : iconPixmapScales(c.longestSide, c.screenScale)) {
    sides.push_back(static_cast<int>(std::lround(c.longestSide * scale)));
  }
  EXPECT_EQ(sides, c.sides);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconPixmapScalesTest,
    ::testing::Values(
        ScalesCase{"UsualDensity", 24, 1, {24, 22, 16}},
        ScalesCase{"TwiceTheDensity", 24, 2, {48, 44, 32, 24, 22, 16}},
        ScalesCase{"ThriceTheDensity", 24, 3, {72, 64, 48, 44, 32, 24, 22, 16}},
        ScalesCase{"AWideText", 40, 1, {40, 32, 24, 22, 16}},
        ScalesCase{"AWideTextTwiceTheDensity", 40, 2, {80, 72, 64, 48, 44, 40, 32, 24, 22, 16}},
        ScalesCase{"NoScaleIsOne", 24, 0, {24, 22, 16}}),
    [](const ::testing::TestParamInfo<ScalesCase>& test) { return test.param.name; });

}  // namespace
}  // namespace wrenlight::gtk
