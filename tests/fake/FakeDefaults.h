#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Application.h"

namespace wrenlight::fake {

// Preferences in memory; a test may start it with values.
class FakeDefaults : public platform::Defaults {
 public:
  FakeDefaults() = default;
  FakeDefaults(std::initializer_list<std::pair<const std::string, std::string>> values)
      : values_(values) {}

  std::optional<std::string> string(std::string_view key) const override;
  void setString(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;

  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }
  int writeCount() const { return writeCount_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  int writeCount_ = 0;
};

}  // namespace wrenlight::fake
