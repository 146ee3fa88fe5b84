#include <gtest/gtest.h>

#include "platform/StoppedPage.h"
#include "platform/WebMemoryLimit.h"

namespace wrenlight::platform {
namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

TEST(WebMemoryLimit, IsAQuarterOfTheMachineBetweenOneAndThreeGigabytes) {
  const std::pair<std::uint64_t, std::uint32_t> cases[] = {
      {0, 3072},         // unknown: the engine's own base value
      {1 * kGiB, 1024},  // never below the floor, even above a quarter
      {2 * kGiB, 1024},   {4 * kGiB, 1024},     {6 * kGiB, 1536},
      {8 * kGiB, 2048},   {12 * kGiB, 3072},    {16 * kGiB, 3072},
      {256 * kGiB, 3072}, {8 * kGiB - 1, 2047},  // rounded down to whole megabytes
  };
  for (const auto& [physical, megabytes] : cases) {
    const WebMemoryLimit limit = webMemoryLimitFor(physical);
    EXPECT_EQ(limit.limitMegabytes, megabytes) << physical;
    // The engine takes a kill threshold only above its strict one (half the limit).
    EXPECT_GT(limit.killFraction, 0.5) << physical;
    EXPECT_GT(limit.pollIntervalSeconds, 0) << physical;
  }
}

TEST(StoppedPage, NamesItsOwnReasonForEachEnding) {
  const std::string unresponsive = stoppedPageHTML(WebProcessEnd::Unresponsive);
  const std::string memory = stoppedPageHTML(WebProcessEnd::MemoryLimit);
  const std::string crashed = stoppedPageHTML(WebProcessEnd::Crashed);
  EXPECT_NE(unresponsive, memory);
  EXPECT_NE(memory, crashed);
  EXPECT_NE(unresponsive, crashed);
  for (const std::string& page : {unresponsive, memory, crashed}) {
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("Reload"), std::string::npos);
  }
}

}  // namespace
}  // namespace wrenlight::platform
