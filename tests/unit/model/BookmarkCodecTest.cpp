/*
 * Checks the translation between bookmark records and their JSON document in both directions. A
 * table settles which documents are accepted, and the later tests look at values, exact output and
 * error texts. Many of them encode a record and decode the result, so the two functions are held
 * to each other as well as to fixed text. The helpers build documents from text, not with the
 * encoder, so that malformed input can be expressed and a mistake in the encoder cannot hide one
 * in the decoder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/BookmarkCodec.h"
#include "tests/support/TestSupport.h"

namespace wrenlight {
namespace {

// The record of the file format's worked example, as the file holds it.
const std::string kWorkedExample =
    R"({"bookmarks":[{"id":"9C1F7B52-3E8A-4D6B-A0F2-5B7E1C3D9A84","title":"Youtube",)"
    R"("url":"about:blank","isPinned":true,"isAddedToMenuBar":true,)"
    R"("createdAt":763637400.25,"shouldReloadOnOpen":false,"isAlwaysOnTop":true,)"
    R"("prefersDetached":false,"openInSystemBrowser":false,)"
    R"("sfSymbolName":"safari","menubarIconSize":18}]})";

// The fields not set here, such as prefersDetached, rely on Bookmark's defaults being false or
// absent, as the example has them.
Bookmark workedExampleRecord() {
  Bookmark b;
  b.id = "9C1F7B52-3E8A-4D6B-A0F2-5B7E1C3D9A84";
  b.title = "Youtube";
  b.url = "about:blank";
  b.isPinned = true;
  b.isAddedToMenuBar = true;
  b.createdAt = 763637400.25;
  b.isAlwaysOnTop = true;
  b.sfSymbolName = "safari";
  b.menubarIconSize = 18;
  return b;
}

// A valid record with every required key; `extra` is spliced in before the closing brace
// and `drop` names a key to leave out.
std::string record(const std::string& extra = "", const std::string& drop = "") {
  // The values are raw JSON, so texts carry their own quotes. The order is that of the worked
  // example.
  const std::pair<const char*, const char*> members[] = {
      {"id", R"("A")"},
      {"title", R"("T")"},
      {"url", R"("https://example.org/")"},
      {"isPinned", "false"},
      {"isAddedToMenuBar", "false"},
      {"createdAt", "1.5"},
      {"shouldReloadOnOpen", "false"},
      {"isAlwaysOnTop", "true"},
      {"prefersDetached", "false"},
      {"openInSystemBrowser", "false"},
  };
  std::string text = "{";
  for (const auto& [key, value] : members) {
    // To give a required key a wrong value, a case drops it here and passes it again in extra:
    // record(R"("id":7)", "id") leaves out the text id and appends the number.
    if (key == drop) {
      continue;
    }
    // A length above 1 means that a member already follows the opening brace. This also holds when
    // the first key is the one dropped.
    if (text.size() > 1) {
      text += ',';
    }
    text += '"' + std::string(key) + "\":" + value;
  }
  if (!extra.empty()) {
    text += ',' + extra;
  }
  return text + "}";
}

// Takes the records as text, already separated by commas, so that a case can also pass something
// that is no record.
std::string document(const std::string& records) {
  return R"({"bookmarks":[)" + records + "]}";
}

struct DocumentCase {
  // Used as the test's name: letters, digits and underscores, without repeats.
  const char* name;
  std::string json;
  bool accepted;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const DocumentCase& c, std::ostream* out) {
  *out << c.name;
}

class DocumentAcceptance : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentAcceptance, IsAcceptedOrRejectedAsAWhole) {
  const DocumentCase& c = GetParam();
  // Decoding yields the whole collection or an error; one bad record in the second place is enough
  // to reject the first with it.
  Result<BookmarkCollection> result = decodeBookmarks(c.json);
  // The description is read only when there is an error, so the message can be built for either
  // outcome.
  EXPECT_EQ(result.ok(), c.accepted) << c.json << "\n"
                                     << (result.ok() ? std::string() : result.error().description);
  if (!result.ok()) {
    EXPECT_FALSE(result.error().description.empty());
  }
}

// Types are not converted: 1 is no boolean and "18" is no number. Null stands for absence in an
// optional key but is refused in a required one. Unknown keys are accepted at both levels, yet
// their content must still be valid, as the invalid_utf8 case shows with a key that the format
// does not have. Ids are not checked for being unique. An escaped surrogate pair is one character,
// while half of a pair makes the document invalid.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentAcceptance,
    ::testing::Values(
        DocumentCase{"worked_example", kWorkedExample, true},
        DocumentCase{"empty_list", R"({"bookmarks":[]})", true},
        DocumentCase{"whitespace_and_key_order",
                     " {\n \"bookmarks\" : [ " +
                         std::string(R"({"openInSystemBrowser":false,"prefersDetached":false,)"
                                     R"("isAlwaysOnTop":true,"shouldReloadOnOpen":false,)"
                                     R"("createdAt":0,"isAddedToMenuBar":false,)"
                                     R"("isPinned":false,"url":"u","title":"t","id":"i"})") +
                         " ] } ",
                     true},
        DocumentCase{"unknown_keys_at_both_levels",
                     R"({"version":3,"bookmarks":[)" + record(R"("colour":"red")") + "]}", true},
        DocumentCase{"integral_created_at", document(record(R"("createdAt":763637400)")), true},
        DocumentCase{"negative_exponent_created_at", document(record(R"("createdAt":-1.5e-3)")),
                     true},
        DocumentCase{"nulls_for_optionals",
                     document(record(R"("iconURL":null,"preferredWidth":null,)"
                                     R"("preferredHeight":null,"userAgent":null,)"
                                     R"("customEmoji":null,"sfSymbolName":null,)"
                                     R"("menubarIconSize":null)")),
                     true},
        DocumentCase{"empty_texts", document(record(R"("userAgent":"","iconURL":"")")), true},
        DocumentCase{"duplicate_ids", document(record() + "," + record()), true},
        DocumentCase{"escaped_unicode", document(record(R"("customEmoji":"\ud83d\ude80")")), true},
        // Rejected documents.
        DocumentCase{"not_json", "bookmarks", false}, DocumentCase{"empty_input", "", false},
        DocumentCase{"truncated", document(record()).substr(0, 40), false},
        DocumentCase{"trailing_comma", R"({"bookmarks":[)" + record() + ",]}", false},
        DocumentCase{"top_level_array", "[" + record() + "]", false},
        DocumentCase{"no_bookmarks_key", R"({"items":[]})", false},
        DocumentCase{"bookmarks_null", R"({"bookmarks":null})", false},
        DocumentCase{"bookmarks_object", R"({"bookmarks":{}})", false},
        DocumentCase{"record_not_object", document("[]"), false},
        DocumentCase{"missing_id", document(record("", "id")), false},
        DocumentCase{"missing_created_at", document(record("", "createdAt")), false},
        DocumentCase{"missing_always_on_top_in_second_record",
                     document(record() + "," + record("", "isAlwaysOnTop")), false},
        DocumentCase{"required_null", document(record(R"("title":null)", "title")), false},
        DocumentCase{"number_as_boolean", document(record(R"("isPinned":1)", "isPinned")), false},
        DocumentCase{"string_as_boolean",
                     document(record(R"("prefersDetached":"false")", "prefersDetached")), false},
        DocumentCase{"number_as_id", document(record(R"("id":7)", "id")), false},
        DocumentCase{"string_as_created_at",
                     document(record(R"("createdAt":"2025-03-14")", "createdAt")), false},
        DocumentCase{"boolean_as_optional_number", document(record(R"("preferredWidth":true)")),
                     false},
        DocumentCase{"number_as_optional_text", document(record(R"("userAgent":5)")), false},
        DocumentCase{"string_as_optional_number", document(record(R"("menubarIconSize":"18")")),
                     false},
        DocumentCase{"invalid_utf8", document(record("\"title2\":\"\xC3\x28\"")), false},
        DocumentCase{"lone_surrogate_escape", document(record(R"("customEmoji":"\ud83d")")),
                     false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BookmarkCodec, ReadsTheWorkedExampleIntoTheRecord) {
  Result<BookmarkCollection> result = decodeBookmarks(kWorkedExample);
  ASSERT_TRUE(testing::succeeded(result));
  // Stops the test before the index below could reach into an empty list.
  ASSERT_EQ(result->bookmarks.size(), 1u);
  EXPECT_EQ(result->bookmarks[0], workedExampleRecord());
}

// Fixes what a comparison of values would miss: the order of the keys, no spaces, absent optionals
// left out, and 18 written without a decimal point.
TEST(BookmarkCodec, WritesTheWorkedExampleByteForByte) {
  EXPECT_EQ(*encodeBookmarks({{workedExampleRecord()}}, JsonLayout::Compact), kWorkedExample);
}

TEST(BookmarkCodec, NullAndMissingOptionalsAreAbsentAndNotWrittenBack) {
  Result<BookmarkCollection> result =
      decodeBookmarks(document(record(R"("userAgent":null,"colour":"red")")));
  ASSERT_TRUE(testing::succeeded(result));
  const Bookmark& b = result->bookmarks[0];
  EXPECT_FALSE(b.userAgent);
  EXPECT_FALSE(b.menubarIconSize);
  EXPECT_FALSE(b.preferredWidth);
  std::string written = *encodeBookmarks(*result, JsonLayout::Compact);
  EXPECT_EQ(written.find("null"), std::string::npos);
  EXPECT_EQ(written.find("userAgent"), std::string::npos);
  EXPECT_EQ(written.find("colour"), std::string::npos);
}

TEST(BookmarkCodec, EscapesSlashesQuotesAndControlCharacters) {
  Bookmark b = workedExampleRecord();
  b.url = "https://example.org/a?b=\"c\"";
  // The space after \x01 also ends the escape, which in C++ takes in as many hexadecimal digits as
  // follow. The last four bytes are one emoji.
  b.title = "tab\there\nnew \\ line\x01 \xF0\x9F\x9A\x80";
  b.sfSymbolName.reset();
  b.menubarIconSize.reset();
  std::string written = *encodeBookmarks({{b}}, JsonLayout::Compact);
  // The slash is written as \/, which JSON allows and reads back as a plain slash.
  EXPECT_NE(written.find(R"("url":"https:\/\/example.org\/a?b=\"c\"")"), std::string::npos);
  EXPECT_NE(written.find("\"title\":\"tab\\there\\nnew \\\\ line\\u0001 \xF0\x9F\x9A\x80\""),
            std::string::npos)
      << written;
  Result<BookmarkCollection> back = decodeBookmarks(written);
  ASSERT_TRUE(testing::succeeded(back));
  EXPECT_EQ(back->bookmarks[0], b);
}

TEST(BookmarkCodec, NumbersReadBackToTheSameValue) {
  // Includes the smallest and largest positive doubles and values without a finite binary form,
  // such as 0.1. The last literal is 2^53 + 1, which a double cannot hold; it is already
  // 9007199254740992 when the test starts.
  const double values[] = {0.0,
                           -0.0,
                           0.1,
                           1.0 / 3.0,
                           763637400.25,
                           -978307200.0,
                           1e300,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           9007199254740993.0};
  for (double value : values) {
    Bookmark b = workedExampleRecord();
    b.createdAt = value;
    // Sends the value through an optional field as well as the required one.
    b.preferredWidth = value;
    std::string written = *encodeBookmarks({{b}}, JsonLayout::Compact);
    Result<BookmarkCollection> back = decodeBookmarks(written);
    ASSERT_TRUE(testing::succeeded(back)) << written;
    // Compared exactly and not within a tolerance, so the writer has to give enough digits to
    // identify the double.
    EXPECT_EQ(back->bookmarks[0].createdAt, value) << written;
    EXPECT_EQ(back->bookmarks[0].preferredWidth, value) << written;
  }
}

TEST(BookmarkCodec, LargeIntegersAreReadAsNumbers) {
  Result<BookmarkCollection> result =
      decodeBookmarks(document(record(R"("preferredWidth":18446744073709551615)")));
  ASSERT_TRUE(testing::succeeded(result));
  EXPECT_EQ(*result->bookmarks[0].preferredWidth, 18446744073709551615.0);
}

TEST(BookmarkCodec, RefusesNumbersJsonCannotHoldAndNamesTheFirst) {
  Bookmark b = workedExampleRecord();
  b.preferredHeight = std::nan("");
  // A second number that cannot be written, which must not be the one named: the height comes
  // before the icon size.
  b.menubarIconSize = std::numeric_limits<double>::infinity();
  const Result<std::string> nan =
      encodeBookmarks({{workedExampleRecord(), b}}, JsonLayout::Compact);
  ASSERT_FALSE(nan.ok());
  EXPECT_EQ(nan.error().description,
            "bookmarks[1].preferredHeight: nan is a number JSON cannot express");
  b.preferredHeight.reset();
  // The infinite icon size is still set, but createdAt comes earlier in the record and is
  // therefore reported. This time the Pretty layout is used, so both layouts are seen to refuse.
  b.createdAt = -std::numeric_limits<double>::infinity();
  const Result<std::string> infinite = encodeBookmarks({{b}}, JsonLayout::Pretty);
  ASSERT_FALSE(infinite.ok());
  EXPECT_EQ(infinite.error().description,
            "bookmarks[0].createdAt: -inf is a number JSON cannot express");
}

TEST(BookmarkCodec, ReplacesStrayBytesSoTheFileStaysReadable) {
  Bookmark b = workedExampleRecord();
  // The literal is split because "\xFFcd" would be read as one long hexadecimal escape.
  b.title =
      "ab\xFF"
      "cd\xC3";  // a stray byte and a cut-off sequence
  std::string written = *encodeBookmarks({{b}}, JsonLayout::Compact);
  // The decoder refuses invalid UTF-8, so if these bytes were written as they are, the saved
  // document could not be opened again.
  Result<BookmarkCollection> back = decodeBookmarks(written);
  ASSERT_TRUE(testing::succeeded(back));
  // Each of the two faults becomes one replacement character, U+FFFD, whose UTF-8 form is EF BF
  // BD.
  EXPECT_EQ(back->bookmarks[0].title,
            "ab\xEF\xBF\xBD"
            "cd\xEF\xBF\xBD");
}

TEST(BookmarkCodec, PrettyLayoutPutsOneMemberPerLineAndReadsBack) {
  Bookmark second = workedExampleRecord();
  second.id = "2";
  BookmarkCollection collection{{workedExampleRecord(), second}};
  std::string pretty = *encodeBookmarks(collection, JsonLayout::Pretty);
  // The first 37 characters run up to the first value and show two spaces of indentation per
  // level.
  EXPECT_EQ(pretty.substr(0, 37), "{\n  \"bookmarks\": [\n    {\n      \"id\": ");
  EXPECT_NE(pretty.find("\n      \"menubarIconSize\": 18\n    },\n    {\n"), std::string::npos);
  // The text ends with the closing brace, without a newline.
  EXPECT_EQ(pretty.substr(pretty.size() - 12), "\n    }\n  ]\n}");
  Result<BookmarkCollection> back = decodeBookmarks(pretty);
  ASSERT_TRUE(testing::succeeded(back));
  EXPECT_EQ(*back, collection);
  // An empty list stays on one line even in this layout.
  EXPECT_EQ(*encodeBookmarks({}, JsonLayout::Pretty), "{\n  \"bookmarks\": []\n}");
  EXPECT_EQ(*encodeBookmarks({}, JsonLayout::Compact), R"({"bookmarks":[]})");
}

TEST(BookmarkCodec, ErrorNamesTheOffendingRecordAndKey) {
  Result<BookmarkCollection> result =
      decodeBookmarks(document(record() + "," + record(R"("isPinned":1)", "isPinned")));
  ASSERT_FALSE(result.ok());
  // Records are counted from 0, so the second one is bookmarks[1].
  EXPECT_THAT(result.error().description, ::testing::HasSubstr("bookmarks[1].isPinned"));
}

}  // namespace
}  // namespace wrenlight
