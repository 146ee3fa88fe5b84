/*
 * Checks parseWindowFeatures by comparing its whole result with an expected WindowFeatures for
 * each feature text. A row therefore also fails when a field it is not about changes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/WindowFeatures.h"

namespace wrenlight::platform {
namespace {

struct FeaturesCase {
  const char* name;
  std::string text;
  WindowFeatures expected;
};

class WindowFeaturesTest : public ::testing::TestWithParam<FeaturesCase> {};

TEST_P(WindowFeaturesTest, ReadsWhatThePageAskedFor) {
  EXPECT_EQ(parseWindowFeatures(GetParam().text), GetParam().expected);
}

// Builds the expected value for texts that ask for neither noopener nor noreferrer; rows that do
// spell out all four fields.
WindowFeatures sized(std::optional<double> width, std::optional<double> height, bool popup) {
  return WindowFeatures{width, height, popup, false};
}

// A size implies a popup even when its number cannot be read, as in "width=wide", but an explicit
// popup value outranks it: "popup=no,width=400" keeps the 400 and is no popup. Numbers stop at the
// first character that does not fit and lose their fraction, so "420px" gives 420 and "52.9" gives
// 52. Without a size or a popup entry, all five bars together mean an ordinary window, while
// leaving out status or refusing resizing makes it a popup.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowFeaturesTest,
    ::testing::Values(
        FeaturesCase{"Nothing", "", {}}, FeaturesCase{"OnlySeparators", " ,, = ", {}},
        FeaturesCase{"ASignInWindow", "width=420,height=520", sized(420, 520, true)},
        FeaturesCase{"SpacesAndCaseAsPagesWriteThem", " Width = 420 , HEIGHT=520 ",
                     sized(420, 520, true)},
        FeaturesCase{"InnerSizes", "innerWidth=300,innerHeight=200", sized(300, 200, true)},
        FeaturesCase{"UnitsAfterTheNumber", "width=420px,height=52.9", sized(420, 52, true)},
        FeaturesCase{"NotANumber", "width=wide", sized(std::nullopt, std::nullopt, true)},
        FeaturesCase{"TheLaterOfTwoWins", "width=100,width=640", sized(640, std::nullopt, true)},
        FeaturesCase{"PopupAlone", "popup", sized(std::nullopt, std::nullopt, true)},
        FeaturesCase{"PopupRefused", "popup=no,width=400", sized(400, std::nullopt, false)},
        FeaturesCase{"PopupAsANumber", "popup=0", sized(std::nullopt, std::nullopt, false)},
        FeaturesCase{"EveryBarAskedFor", "location,toolbar,menubar,scrollbars,status",
                     sized(std::nullopt, std::nullopt, false)},
        FeaturesCase{"OneBarLeftOut", "location,toolbar,menubar,scrollbars",
                     sized(std::nullopt, std::nullopt, true)},
        FeaturesCase{"ResizingRefused", "location,toolbar,menubar,scrollbars,status,resizable=no",
                     sized(std::nullopt, std::nullopt, true)},
        FeaturesCase{"NoOpener", "noopener",
                     WindowFeatures{std::nullopt, std::nullopt, false, true}},
        FeaturesCase{"NoReferrerWithASize", "noreferrer,width=300",
                     WindowFeatures{300, std::nullopt, true, true}},
        FeaturesCase{"NoOpenerSaidNo", "noopener=0", {}}),
    [](const ::testing::TestParamInfo<FeaturesCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace wrenlight::platform
