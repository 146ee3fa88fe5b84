// The desktop file watch on real folders, with GLib's main loop turned by the test. GIO
// watches files without a display, so these run with the other headless tests.

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/services/DesktopFileWatch.h"
#include "tests/support/TestSupport.h"

namespace wrenlight::gtk {
namespace {

namespace fs = std::filesystem;
using wrenlight::testing::RecordingLog;
using wrenlight::testing::TemporaryFolder;
using wrenlight::testing::writeText;

// Generous, for a loaded machine, and well beyond the few seconds GIO takes to look for a
// folder that is missing.
constexpr double kPatienceSeconds = 30;

// Turns the main loop until `done` holds or the patience runs out; whether it holds.
bool turnMainLoopUntil(const std::function<bool()>& done) {
  const gint64 deadline =
      g_get_monotonic_time() + static_cast<gint64>(kPatienceSeconds * G_USEC_PER_SEC);
  // Wakes the loop now and then, so that the deadline is seen while nothing else happens.
  const guint tick = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return done();
}

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return "<missing>";
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// How sync tools and careful editors replace a file: a new one beside it, renamed over it.
void replaceByRename(const fs::path& file, const std::string& text) {
  const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".tmp");
  writeText(temporary, text);
  fs::rename(temporary, file);
}

// Points `link` at `target` the way `ln -sf` does: a new link renamed over the old one.
void relink(const fs::path& link, const fs::path& target) {
  const fs::path temporary = link.parent_path() / ("." + link.filename().string() + ".new");
  fs::create_symlink(target, temporary);
  fs::rename(temporary, link);
}

// A watch that counts its reports and reads the file at each, as a reader of it would.
struct Watched {
  Watched(const fs::path& file, LogSink& log)
      : watch(std::make_unique<DesktopFileWatch>(
            file,
            [this, file] {
              ++reports;
              contents.push_back(contentOf(file));
            },
            log)) {}

  int reports = 0;
  std::vector<std::string> contents;
  std::unique_ptr<DesktopFileWatch> watch;
};

class DesktopFileWatchTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(log.lines.empty()) << log.lines.front(); }

  fs::path path(const std::string& relative) const { return root.path() / relative; }

  // Proves that `watched` reports nothing more of what was done so far: a second watch, on
  // `other`, sees two changes of its file one after the other, and a report of `watched`
  // about what came before them would have been due before the second.
  void expectNothingMoreReported(const Watched& watched, const fs::path& other) {
    const int before = watched.reports;
    Watched sentinel(other, log);
    writeText(other, "one");
    ASSERT_TRUE(turnMainLoopUntil([&] { return sentinel.reports >= 1; }));
    writeText(other, "two");
    ASSERT_TRUE(turnMainLoopUntil([&] { return sentinel.reports >= 2; }));
    EXPECT_EQ(watched.reports, before);
  }

  TemporaryFolder root;
  RecordingLog log;
};

// ---- the layouts a watched file is found in

using Layout = fs::path (*)(const fs::path& root);
using Change = void (*)(const fs::path& root);

fs::path aFile(const fs::path& root) {
  fs::create_directory(root / "data");
  writeText(root / "data/bookmarks.json", "old");
  return root / "data/bookmarks.json";
}

fs::path noFileYet(const fs::path& root) {
  fs::create_directory(root / "data");
  return root / "data/bookmarks.json";
}

// The file a link into another folder, as into a synced one; the link is relative.
fs::path aLink(const fs::path& root) {
  fs::create_directory(root / "data");
  fs::create_directory(root / "sync");
  writeText(root / "sync/bookmarks.json", "old");
  writeText(root / "sync/other.json", "other");
  fs::create_symlink("../sync/bookmarks.json", root / "data/bookmarks.json");
  return root / "data/bookmarks.json";
}

// The file a link to a link (absolute) in a third folder, which leads to the synced file.
fs::path aChainOfLinks(const fs::path& root) {
  aLink(root);
  fs::create_directory(root / "links");
  fs::create_symlink(root / "sync/bookmarks.json", root / "links/current");
  fs::remove(root / "data/bookmarks.json");
  fs::create_symlink("../links/current", root / "data/bookmarks.json");
  return root / "data/bookmarks.json";
}

struct ChangeCase {
  const char* name;
  Layout layout;
  Change change;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
  *out << change.name;
}

class ReportedChange : public DesktopFileWatchTest,
                       public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ReportedChange, IsReportedOnTheMainLoop) {
  const fs::path file = GetParam().layout(root.path());
  Watched watched(file, log);
  GetParam().change(root.path());
  EXPECT_TRUE(turnMainLoopUntil([&] { return watched.reports >= 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReportedChange,
    ::testing::Values(
        ChangeCase{"written", aFile,
                   [](const fs::path& root) { writeText(root / "data/bookmarks.json", "new"); }},
        ChangeCase{
            "replaced_by_a_rename", aFile,
            [](const fs::path& root) { replaceByRename(root / "data/bookmarks.json", "new"); }},
        ChangeCase{"deleted", aFile,
                   [](const fs::path& root) { fs::remove(root / "data/bookmarks.json"); }},
        ChangeCase{"created", noFileYet,
                   [](const fs::path& root) { writeText(root / "data/bookmarks.json", "new"); }},
        ChangeCase{"moved_out_of_its_folder", aFile,
                   [](const fs::path& root) {
                     fs::rename(root / "data/bookmarks.json", root / "bookmarks.json");
                   }},
        ChangeCase{"replaced_by_a_file_moved_in", aFile,
                   [](const fs::path& root) {
                     writeText(root / "incoming.json", "new");
                     fs::rename(root / "incoming.json", root / "data/bookmarks.json");
                   }},
        ChangeCase{"link_target_written", aLink,
                   [](const fs::path& root) { writeText(root / "sync/bookmarks.json", "new"); }},
        ChangeCase{
            "link_target_replaced_by_a_rename", aLink,
            [](const fs::path& root) { replaceByRename(root / "sync/bookmarks.json", "new"); }},
        ChangeCase{"link_target_deleted", aLink,
                   [](const fs::path& root) { fs::remove(root / "sync/bookmarks.json"); }},
        ChangeCase{"link_pointed_elsewhere", aLink,
                   [](const fs::path& root) {
                     relink(root / "data/bookmarks.json", "../sync/other.json");
                   }},
        ChangeCase{
            "link_replaced_by_a_file", aLink,
            [](const fs::path& root) { replaceByRename(root / "data/bookmarks.json", "new"); }},
        ChangeCase{"end_of_a_chain_written", aChainOfLinks,
                   [](const fs::path& root) { writeText(root / "sync/bookmarks.json", "new"); }},
        ChangeCase{"middle_of_a_chain_pointed_elsewhere", aChainOfLinks,
                   [](const fs::path& root) {
                     relink(root / "links/current", root / "sync/other.json");
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

struct IgnoredCase {
  const char* name;
  Layout layout;
  // Another file, changed by the test, beside the watched one or beside its target.
  const char* other;
};

void PrintTo(const IgnoredCase& change, std::ostream* out) {
  *out << change.name;
}

class IgnoredChange : public DesktopFileWatchTest,
                      public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredChange, IsNotReported) {
  const fs::path file = GetParam().layout(root.path());
  Watched watched(file, log);
  // A temporary file written and renamed to the other name, as a save of that file would.
  replaceByRename(path(GetParam().other), "saved");
  expectNothingMoreReported(watched, path(GetParam().other));
}

INSTANTIATE_TEST_SUITE_P(
    OtherFiles, IgnoredChange,
    ::testing::Values(IgnoredCase{"beside_the_file", aFile, "data/settings.json"},
                      IgnoredCase{"beside_the_link", aLink, "data/settings.json"},
                      IgnoredCase{"beside_the_links_target", aLink, "sync/other.json"},
                      IgnoredCase{"beside_a_link_in_the_chain", aChainOfLinks, "links/previous"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DesktopFileWatchTest, APointedElsewhereLinkIsWatchedAtItsNewTarget) {
  const fs::path file = aLink(root.path());
  Watched watched(file, log);
  relink(file, "../sync/other.json");
  ASSERT_TRUE(turnMainLoopUntil([&] { return watched.reports >= 1; }));
  EXPECT_EQ(watched.contents.back(), "other");

  writeText(path("sync/other.json"), "new");
  ASSERT_TRUE(turnMainLoopUntil([&] { return watched.contents.back() == "new"; }));

  // The old target is nothing to the watch any more.
  expectNothingMoreReported(watched, path("sync/bookmarks.json"));
}

TEST_F(DesktopFileWatchTest, TheLastChangeOfABurstIsReported) {
  const fs::path file = aLink(root.path());
  Watched watched(file, log);
  const int kChanges = 30;
  for (int i = 1; i <= kChanges; ++i) {
    const fs::path target = path("sync/bookmarks.json");
    if (i % 2) {
      writeText(target, "version " + std::to_string(i));
    } else {
      replaceByRename(target, "version " + std::to_string(i));
    }
    // Whatever has arrived is handled between the changes, so that later ones may come
    // while a report is pending or just after one was made.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  const std::string last = "version " + std::to_string(kChanges);
  EXPECT_TRUE(turnMainLoopUntil(
      [&] { return !watched.contents.empty() && watched.contents.back() == last; }));
}

TEST_F(DesktopFileWatchTest, AFolderThatAppearsLaterIsWatchedOnceItIsThere) {
  const fs::path file = path("later/bookmarks.json");
  Watched watched(file, log);
  fs::create_directory(path("later"));
  writeText(file, "new");
  ASSERT_TRUE(turnMainLoopUntil(
      [&] { return !watched.contents.empty() && watched.contents.back() == "new"; }));

  replaceByRename(file, "newer");
  EXPECT_TRUE(turnMainLoopUntil([&] { return watched.contents.back() == "newer"; }));
}

TEST_F(DesktopFileWatchTest, NothingIsReportedOnceTheWatchIsGone) {
  const fs::path file = aFile(root.path());
  Watched watched(file, log);
  writeText(file, "new");
  // GIO may already have the event: the report it would make must not come.
  g_main_context_iteration(nullptr, FALSE);
  watched.watch.reset();
  expectNothingMoreReported(watched, path("data/bookmarks.json"));
}

TEST_F(DesktopFileWatchTest, AReportMayEndItsOwnWatch) {
  const fs::path file = aFile(root.path());
  std::unique_ptr<DesktopFileWatch> watch;
  int reports = 0;
  watch = std::make_unique<DesktopFileWatch>(
      file,
      [&] {
        ++reports;
        watch.reset();
      },
      log);
  writeText(file, "new");
  EXPECT_TRUE(turnMainLoopUntil([&] { return watch == nullptr; }));
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace wrenlight::gtk
