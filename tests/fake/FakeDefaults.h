#pragma once

#include <filesystem>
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
  std::filesystem::path location() const override { return location_; }
  // Takes what `changeOutside` left as another program's write.
  void reload() override;

  void setLocation(std::filesystem::path location) { location_ = std::move(location); }
  // What another program writes to the file; the preferences show it after `reload`.
  void changeOutside(std::map<std::string, std::string, std::less<>> values) {
    outside_ = std::move(values);
  }

  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }
  int writeCount() const { return writeCount_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::optional<std::map<std::string, std::string, std::less<>>> outside_;
  std::filesystem::path location_;
  int writeCount_ = 0;
};

}  // namespace wrenlight::fake
