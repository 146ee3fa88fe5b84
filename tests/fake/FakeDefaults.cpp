/*
 * Keeps preferences in a map and counts each setString or remove call, even one that changes
 * nothing.
 */
#include "tests/fake/FakeDefaults.h"

namespace wrenlight::fake {

std::optional<std::string> FakeDefaults::string(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void FakeDefaults::setString(std::string_view key, std::string_view value) {
  ++writeCount_;
  values_.insert_or_assign(std::string(key), std::string(value));
}

void FakeDefaults::remove(std::string_view key) {
  ++writeCount_;
  if (auto found = values_.find(key); found != values_.end()) {
    values_.erase(found);
  }
}

void FakeDefaults::reload() {
  if (outside_) {
    // Replaces the whole map, so keys absent from the outside values disappear; the reset makes a
    // second reload do nothing.
    values_ = std::move(*outside_);
    outside_.reset();
  }
}

}  // namespace wrenlight::fake
