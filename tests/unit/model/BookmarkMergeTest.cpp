/*
 * Checks mergeBookmarks, the three-way merge of a common base, our list and their list. A table of
 * named cases holds the inputs and the expected result as short "id:title" strings; list() turns
 * them into records on the way in, and entries() turns the outcome back for comparison. The base
 * goes in as RecordDigests, both sides as full records. Only id, title and order are compared, so
 * a difference in another member would go unnoticed here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/BookmarkMerge.h"

namespace wrenlight {
namespace {

// A list written as "id:title" entries, so that a case reads as the three lists it merges.
std::vector<Bookmark> list(const std::vector<std::string>& entries) {
  std::vector<Bookmark> records;
  for (const std::string& entry : entries) {
    Bookmark record;
    // An entry needs its colon: without one, find gives npos, npos + 1 wraps to 0, and the whole
    // entry becomes both id and title.
    const std::size_t colon = entry.find(':');
    record.id = entry.substr(0, colon);
    record.title = entry.substr(colon + 1);
    record.url = "https://" + record.id + ".example/";
    records.push_back(record);
  }
  return records;
}

std::vector<std::string> entries(const std::vector<Bookmark>& records) {
  std::vector<std::string> result;
  for (const Bookmark& record : records) {
    result.push_back(record.id + ":" + record.title);
  }
  return result;
}

struct MergeCase {
  std::string name;
  std::vector<std::string> base;
  std::vector<std::string> ours;
  std::vector<std::string> theirs;
  // Settles a record that both sides changed: with a:A in the base, a:Ours against a:Theirs gives
  // a:Ours when true and a:Theirs when false.
  bool preferOurs;
  std::vector<std::string> merged;

  friend void PrintTo(const MergeCase& shown, std::ostream* out) { *out << shown.name; }
};

class BookmarkMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(BookmarkMergeTest, KeepsEverySidesChangeRecordByRecord) {
  const MergeCase& c = GetParam();
  const RecordDigests base(list(c.base));
  EXPECT_EQ(entries(mergeBookmarks(base, list(c.ours), list(c.theirs), c.preferOurs)), c.merged);
}

// Their order comes first and our additions follow: base a, ours a o, theirs a t gives a t o. A
// removal holds only if the other side left the record alone, so a changed b stays as b:B1 or
// b:B2. Case names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkMergeTest,
    ::testing::Values(
        MergeCase{
            "NothingChanged", {"a:A", "b:B"}, {"a:A", "b:B"}, {"a:A", "b:B"}, true, {"a:A", "b:B"}},
        MergeCase{"OnlyTheyChanged",
                  {"a:A", "b:B"},
                  {"a:A", "b:B"},
                  {"a:A2", "c:C"},
                  true,
                  {"a:A2", "c:C"}},
        MergeCase{"EachChangedAnotherRecord",
                  {"a:A", "b:B"},
                  {"a:A", "b:B1"},
                  {"a:A2", "b:B"},
                  false,
                  {"a:A2", "b:B1"}},
        MergeCase{"BothChangedOneRecordTheLaterWriteWins",
                  {"a:A"},
                  {"a:Ours"},
                  {"a:Theirs"},
                  true,
                  {"a:Ours"}},
        MergeCase{"BothChangedOneRecordTheirsIsLater",
                  {"a:A"},
                  {"a:Ours"},
                  {"a:Theirs"},
                  false,
                  {"a:Theirs"}},
        MergeCase{"EachAddedOneTheirsFirstThenOurs",
                  {"a:A"},
                  {"a:A", "o:O"},
                  {"a:A", "t:T"},
                  false,
                  {"a:A", "t:T", "o:O"}},
        MergeCase{
            "TheyRemovedOneWeLeftAlone", {"a:A", "b:B"}, {"a:A", "b:B"}, {"a:A"}, false, {"a:A"}},
        MergeCase{
            "WeRemovedOneTheyLeftAlone", {"a:A", "b:B"}, {"a:A"}, {"a:A", "b:B"}, false, {"a:A"}},
        MergeCase{"TheyRemovedOneWeChangedWhichStays",
                  {"a:A", "b:B"},
                  {"a:A", "b:B1"},
                  {"a:A"},
                  false,
                  {"a:A", "b:B1"}},
        MergeCase{"WeRemovedOneTheyChangedWhichStays",
                  {"a:A", "b:B"},
                  {"a:A"},
                  {"a:A", "b:B2"},
                  false,
                  {"a:A", "b:B2"}},
        MergeCase{"RecordsSharingAnIdAreToldApartByTheirPlace",
                  {"x:First", "x:Second"},
                  {"x:First", "x:Second ours"},
                  {"x:First theirs", "x:Second"},
                  false,
                  {"x:First theirs", "x:Second ours"}},
        MergeCase{"NoCommonDocumentKeepsBoth", {}, {"a:A"}, {"b:B"}, false, {"b:B", "a:A"}}),
    [](const ::testing::TestParamInfo<MergeCase>& shown) { return shown.param.name; });

}  // namespace
}  // namespace wrenlight
