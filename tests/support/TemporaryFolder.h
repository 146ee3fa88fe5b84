#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wrenlight::testing {

// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp), removed with
// everything in it when dropped. The tests and the benchmarks both work in one.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view prefix = "wrenlight");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Names of the entries in `folder`, sorted.
  static std::vector<std::string> entries(const std::filesystem::path& folder);

 private:
  std::filesystem::path path_;
};

}  // namespace wrenlight::testing
