#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/BookmarkCodec.h"
#include "model/BookmarkManager.h"
#include "model/NotificationCenter.h"
#include "tests/fake/FakePlatform.h"
#include "tests/support/TestSupport.h"

namespace wrenlight::testing {

// A store in a temporary folder on the fake platform, with a fixed clock and numbered ids.
class ControllerTest : public ::testing::Test {
 protected:
  // Starts the store over `bookmarks` (written as the file it finds).
  BookmarkManager& startStore(const std::vector<Bookmark>& bookmarks) {
    std::filesystem::create_directories(folder());
    writeText(folder() / "bookmarks.json", *encodeBookmarks({bookmarks}, JsonLayout::Compact));
    store_.emplace(folder(), fileSystem_, fake.log(), factory);
    return *store_;
  }

  BookmarkManager& store() { return *store_; }
  std::filesystem::path folder() const { return temp_.path() / "Wrenlight"; }

  Bookmark bookmark(const std::string& id, const std::string& title, const std::string& url) {
    Bookmark b = factory.make(title, url);
    b.id = id;
    return b;
  }

  fake::FakePlatform fake;
  CountingFactory factory;
  NotificationCenter notifications;

 private:
  TemporaryFolder temp_;
  PosixFileSystem fileSystem_;
  std::optional<BookmarkManager> store_;
};

}  // namespace wrenlight::testing
