#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/BookmarkCodec.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"

namespace wrenlight::testing {

// A store in a temporary folder on the fake platform, with a fixed clock and numbered ids.
class ControllerTest : public ::testing::Test {
 protected:
  // Starts the store over `bookmarks` (written as the file it finds).
  BookmarkStore& startStore(const std::vector<Bookmark>& bookmarks) {
    std::filesystem::create_directories(folder());
    writeText(folder() / "bookmarks.json", *encodeBookmarks({bookmarks}, JsonLayout::Compact));
    store_.emplace(folder(), fileSystem, fake.log(), factory, notifications);
    return *store_;
  }

  BookmarkStore& store() { return *store_; }
  std::filesystem::path folder() const { return temp_.path() / "Wrenlight"; }
  // A folder beside the store's, for files a test hands the program (imports, exports).
  std::filesystem::path elsewhere() const { return temp_.path(); }

  Bookmark bookmark(const std::string& id, const std::string& title, const std::string& url) {
    Bookmark b = factory.make(title, url);
    b.id = id;
    return b;
  }

  fake::FakePlatform fake;
  CountingFactory factory;
  NotificationCenter notifications;
  // The real file system unless a test makes one of its calls fail.
  FaultyFileSystem fileSystem;

 private:
  TemporaryFolder temp_;
  std::optional<BookmarkStore> store_;
};

}  // namespace wrenlight::testing
