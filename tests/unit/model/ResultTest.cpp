/*
 * Checks that reading the side a Result does not hold throws, whichever accessor is used, and that
 * a move-only value can be taken out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "model/Result.h"

namespace wrenlight {
namespace {

TEST(Result, AskingAFailureForItsValueOrASuccessForItsErrorThrows) {
  Result<std::string> failed = Error{5, "broken"};
  EXPECT_THROW((void)failed.value(), std::bad_variant_access);
  EXPECT_THROW((void)*failed, std::bad_variant_access);
  EXPECT_THROW((void)failed->size(), std::bad_variant_access);
  EXPECT_THROW((void)Result<std::string>("text").error(), std::bad_variant_access);
  EXPECT_THROW((void)Result<void>::success().error(), std::bad_variant_access);
}

TEST(Result, AValueThatCannotBeCopiedIsMovedOut) {
  Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
  // Without std::move this would have to copy the unique_ptr, which does not compile.
  std::unique_ptr<int> taken = *std::move(made);
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace wrenlight
