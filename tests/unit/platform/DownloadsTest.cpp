/*
 * Follows a download from the click to the finished file: whether it may ask the user, the name it
 * is offered under, the hidden name it is written to and the move to its destination. Tables of
 * cases run through parameterised tests, with plain tests where several calls build on each other.
 * The file tests work in a TemporaryFolder through a FaultyFileSystem, which can make a chosen
 * step fail with a given errno. For the click tests order matters: navigations are noted first,
 * then takeClick uses up the matching click.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Downloads.h"
#include "tests/support/TestSupport.h"

namespace wrenlight::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using wrenlight::testing::FaultyFileSystem;
using wrenlight::testing::TemporaryFolder;

// Looks at the structure of the sequences alone, which is enough to notice a name cut inside a
// character. Overlong forms and encoded surrogates are not told apart here; SanitizedNameTest
// covers them with exact expected names.
bool isValidUtf8(const std::string& text) {
  // Every byte either starts a character or continues one that started right before.
  std::size_t expected = 0;
  // Read as unsigned because plain char may be signed: a byte such as 0xE2 would then be negative
  // and pass for ASCII in the comparison with 0x80.
  for (unsigned char c : text) {
    if (expected > 0) {
      if ((c & 0xC0) != 0x80) {
        return false;
      }
      --expected;
    } else if (c >= 0x80) {
      // The high bits of the first byte give the number of bytes to follow. For "€", the bytes E2
      // 82 AC, 0xE2 & 0xF0 is 0xE0, so two are expected, and 82 and AC count that down to zero.
      if ((c & 0xE0) == 0xC0) {
        expected = 1;
      } else if ((c & 0xF0) == 0xE0) {
        expected = 2;
      } else if ((c & 0xF8) == 0xF0) {
        expected = 3;
      } else {
        return false;
      }
    }
  }
  return expected == 0;
}

// ------------------------------------------------------------------ offered names

struct NameCase {
  const char* name;
  std::string suggested;
  std::string offered;
};

class SanitizedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SanitizedNameTest, OffersOneSafeName) {
  EXPECT_EQ(sanitizedDownloadName(GetParam().suggested), GetParam().offered);
}

// Rules combine within one name. "../../etc/passwd" loses its two leading dots and the three
// slashes left over turn into underscores, which gives "_.._etc_passwd"; the inner dots stay
// because they do not lead. An invalid sequence costs one underscore per byte, so the three bytes
// ED A0 80 become "___". The fallback applies whenever nothing is left after the removal, not just
// to an empty suggestion.
INSTANTIATE_TEST_SUITE_P(
    Cases, SanitizedNameTest,
    ::testing::Values(
        NameCase{"PlainNameStays", "report.pdf", "report.pdf"},
        NameCase{"SpacesInsideStay", "annual report 2024.pdf", "annual report 2024.pdf"},
        NameCase{"UnicodeStays", "Übersicht – März.pdf", "Übersicht – März.pdf"},
        NameCase{"SlashesBecomeUnderscores", "../../etc/passwd", "_.._etc_passwd"},
        NameCase{"BackslashesBecomeUnderscores", "a\\b\\c.txt", "a_b_c.txt"},
        NameCase{"LeadingDotsGo", ".bashrc", "bashrc"},
        NameCase{"LeadingDotsAndSpacesGo", " . .hidden.pdf", "hidden.pdf"},
        NameCase{"TrailingSpacesGo", "report.pdf   ", "report.pdf"},
        NameCase{"ControlCharactersGo", std::string("re\x01po\x7Frt\x1B.pdf"), "report.pdf"},
        NameCase{"NewlinesAndTabsBecomeSpaces", "two\nlines\tand.txt", "two lines and.txt"},
        NameCase{"TrailingNewlineGoes", "report.pdf\r\n", "report.pdf"},
        NameCase{"C1ControlsGo", "a\u0085b\u009F.txt", "ab.txt"},
        NameCase{"DirectionOverrideGoes", "report\u202Efdp.exe", "reportfdp.exe"},
        NameCase{"InvisibleMarksGo", "\uFEFFre\u200Bport\u2066.pdf", "report.pdf"},
        NameCase{"InvalidBytesBecomeUnderscores", std::string("caf\xE9\xFF.txt"), "caf__.txt"},
        NameCase{"OverlongEncodingIsInvalid", std::string("a\xC0\xAF.txt"), "a__.txt"},
        NameCase{"EncodedSurrogateIsInvalid", std::string("a\xED\xA0\x80.txt"), "a___.txt"},
        NameCase{"TruncatedSequenceIsInvalid", std::string("a\xE2\x82"), "a__"},
        NameCase{"EmptyGetsTheFallback", "", "download"},
        NameCase{"OnlyDotsGetTheFallback", "..", "download"},
        NameCase{"OnlySpacesAndDotsGetTheFallback", " . . ", "download"},
        NameCase{"OnlyHiddenCharactersGetTheFallback", "\u202E\u200B\x01", "download"}),
    [](const auto& param) { return std::string(param.param.name); });

struct LongNameCase {
  const char* name;
  std::string suggested;
  std::string keptEnd;  // what the offered name ends with
};

class LongNameTest : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongNameTest, IsShortenedOnACharacterBoundaryKeepingItsExtension) {
  const std::string offered = sanitizedDownloadName(GetParam().suggested);
  EXPECT_LE(offered.size(), kMaxDownloadNameBytes);
  // Backing out of a split character costs at most three bytes, as the longest UTF-8 character has
  // four. Without this lower bound, a name cut far too short would pass too.
  EXPECT_GE(offered.size(), kMaxDownloadNameBytes - 3);  // at most one character lost
  EXPECT_TRUE(isValidUtf8(offered)) << offered;
  EXPECT_TRUE(offered.ends_with(GetParam().keptEnd)) << offered;
  EXPECT_EQ(offered.substr(0, 10), GetParam().suggested.substr(0, 10));
}

// The expected end shows where bytes were taken out. A stem character right before the extension,
// as in "€.gz", means the stem was cut and the extension kept; an end of ten "d" means the
// 150-byte extension was cut like the rest of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongNameTest,
    ::testing::Values(LongNameCase{"AsciiWithExtension", std::string(300, 'a') + ".pdf",
                                   std::string(10, 'a') + ".pdf"},
                      // Three-byte characters: 200 is not a boundary.
                      LongNameCase{"MultiByteWithExtension",
                                   [] {
                                     std::string s;
                                     for (int i = 0; i < 100; ++i)
                                       s += "€";
                                     // 300 bytes of "€" and 7 of extension. Only the last part,
                                     // ".gz", counts as the extension to keep, so ".tar" is lost
                                     // in the cut.
                                     return s + ".tar.gz";
                                   }(),
                                   "€.gz"},
                      // Without a short extension the name is cut at its end.
                      LongNameCase{"NoExtension", std::string(300, 'b'), std::string(10, 'b')},
                      LongNameCase{"ExtensionTooLongToKeep",
                                   std::string(150, 'c') + "." + std::string(150, 'd'),
                                   std::string(10, 'd')}),
    [](const auto& param) { return std::string(param.param.name); });

// ------------------------------------------------------------------ temporary names

struct TemporaryNameCase {
  const char* name;
  std::string finalName;
  std::string token;
  std::string expected;  // empty: only the length and the form are checked
};

class TemporaryNameTest : public ::testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryNameTest, IsHiddenMarkedAndShortEnough) {
  const TemporaryNameCase& c = GetParam();
  const std::string name = temporaryDownloadName(c.finalName, c.token);
  EXPECT_THAT(name, StartsWith("."));
  // The marker and the whole token have to survive the shortening, since the token is what sets
  // two temporary names for the same file apart. The room must come from the final name instead.
  EXPECT_TRUE(name.ends_with(std::string(kTemporaryDownloadMarker) + c.token)) << name;
  EXPECT_LE(name.size(), kMaxTemporaryNameBytes);
  EXPECT_TRUE(isValidUtf8(name)) << name;
  if (!c.expected.empty()) {
    EXPECT_EQ(name, c.expected);
  }
}

// A dot is put in front even when the name has one already, so ".config" turns into "..config".
// Uncut, 255 bytes of "n" would grow by the dot, the 20-byte marker and the 6-byte token to 282,
// more than the 255 bytes a Linux file name may usually have.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryNameTest,
    ::testing::Values(
        TemporaryNameCase{"Plain", "report.pdf", "a1B2c3", ".report.pdf.wrenlight-download-a1B2c3"},
        TemporaryNameCase{"AlreadyHidden", ".config", "x", "..config.wrenlight-download-x"},
        TemporaryNameCase{"LongestAllowedName", std::string(255, 'n'), "token1", ""},
        TemporaryNameCase{"LongMultiByteName",
                          [] {
                            std::string s;
                            for (int i = 0; i < 80; ++i)
                              s += "ü";
                            return s + "€€€€€€€€€€€€€€€€€€€€€€€€€€€€€";
                          }(),
                          "token2", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// The choice draws a token, builds the name beside the destination and draws again while a file of
// that name exists. The destination itself need not exist.
TEST(ChooseTemporaryDownloadPath, SkipsTokensWhoseNameIsTakenAndGivesUpAfterTheAttempts) {
  TemporaryFolder temp;
  FaultyFileSystem fileSystem;
  const fs::path destination = temp / "report.pdf";
  wrenlight::testing::writeText(temp / temporaryDownloadName("report.pdf", "taken1"), "");
  wrenlight::testing::writeText(temp / temporaryDownloadName("report.pdf", "taken2"), "");

  std::vector<std::string> tokens{"taken1", "taken2", "free"};
  std::size_t next = 0;
  // Captures next by reference, so the test can rewind it. The modulo keeps the index inside the
  // vector should more than three tokens be drawn.
  const auto token = [&] { return tokens[next++ % tokens.size()]; };
  EXPECT_EQ(chooseTemporaryDownloadPath(fileSystem, destination, token),
            temp / ".report.pdf.wrenlight-download-free");

  // From the start again with two attempts: both go to taken names, and the free third token is
  // out of reach.
  next = 0;
  EXPECT_EQ(chooseTemporaryDownloadPath(fileSystem, destination, token, 2), std::nullopt);
}

// ------------------------------------------------------------------ finishing

struct FinishCase {
  const char* name;
  bool destinationExists;  // a file is at the destination when the download finishes
  bool replaceConfirmed;
  FaultyFileSystem::Step failing;
  int code;
  // What is in the folder afterwards, and what the destination holds ("" when absent).
  std::vector<std::string> entries;
  std::string destinationHolds;
  const char* error;  // part of the error, or nullptr for success
};

class FinishDownloadTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishDownloadTest, MovesTheCompleteFileOrLeavesTheFolderAsItWas) {
  const FinishCase& c = GetParam();
  TemporaryFolder temp;
  FaultyFileSystem fileSystem;
  const fs::path destination = temp / "report.pdf";
  const fs::path temporary = temp / temporaryDownloadName("report.pdf", "abc123");
  wrenlight::testing::writeText(temporary, "downloaded");
  if (c.destinationExists) {
    wrenlight::testing::writeText(destination, "theirs");
  }
  fileSystem.failAt(c.failing, c.code);

  const Result<void> status =
      finishDownload(fileSystem, temporary, destination, c.replaceConfirmed);

  // The full listing also shows that the temporary file is gone, after a failure as well as after
  // success: with a free destination and a failed flush the folder ends up empty.
  EXPECT_EQ(TemporaryFolder::entries(temp.path()), c.entries);
  if (!c.destinationHolds.empty()) {
    EXPECT_EQ(wrenlight::testing::readText(destination), c.destinationHolds);
  }
  if (c.error) {
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error().description, HasSubstr(c.error));
    // The user's name for the file, not the temporary one.
    EXPECT_THAT(status.error().description, HasSubstr(destination.string()));
  } else {
    EXPECT_TRUE(wrenlight::testing::succeeded(status));
  }
}

using Step = FaultyFileSystem::Step;
// The replaceConfirmed flag picks the step that does the move: RenameFails sets it and breaks
// Step::Rename, RenameWithoutReplacingFails clears it and breaks the other. A failed SyncFile
// leaves the destination untouched, so "theirs" survives even where replacing was agreed to. Some
// expected messages are the C library's English texts, such as "No space left" for ENOSPC.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishDownloadTest,
    ::testing::Values(
        FinishCase{
            "ToAFreeName", false, false, Step::None, 0, {"report.pdf"}, "downloaded", nullptr},
        FinishCase{
            "OverAConfirmedFile", true, true, Step::None, 0, {"report.pdf"}, "downloaded", nullptr},
        // A file that appeared after the dialog was never agreed to.
        FinishCase{"NeverOverAnUnconfirmedFile",
                   true,
                   false,
                   Step::None,
                   0,
                   {"report.pdf"},
                   "theirs",
                   "File exists"},
        FinishCase{"FlushFails", false, false, Step::SyncFile, EIO, {}, "", "write"},
        FinishCase{"FlushFailsOverAConfirmedFile",
                   true,
                   true,
                   Step::SyncFile,
                   EIO,
                   {"report.pdf"},
                   "theirs",
                   "write"},
        FinishCase{"RenameFails",
                   true,
                   true,
                   Step::Rename,
                   EXDEV,
                   {"report.pdf"},
                   "theirs",
                   "Invalid cross-device link"},
        FinishCase{"RenameWithoutReplacingFails",
                   false,
                   false,
                   Step::RenameWithoutReplacing,
                   ENOSPC,
                   {},
                   "",
                   "No space left"},
        // Only durability is at stake: the file is complete and in place.
        FinishCase{"FolderFlushFails",
                   false,
                   false,
                   Step::SyncFolder,
                   EIO,
                   {"report.pdf"},
                   "downloaded",
                   nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

// ------------------------------------------------------------------ refusing or asking

struct DecisionCase {
  const char* name;
  DownloadStart start;
  DownloadDecision decision;
};

class DecideDownloadTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecideDownloadTest, AsksOnlyForAClickWhileNoOtherDownloadIsAsking) {
  const DecisionCase& c = GetParam();
  EXPECT_EQ(decideDownload(c.start), c.decision);
  // A reason is present exactly when the download is refused; comparing the two booleans checks
  // both directions.
  EXPECT_EQ(refusalReason(c.decision).empty(), c.decision == DownloadDecision::Ask);
}

// These are all four combinations of the two flags, clicked and already asking. A missing click
// decides first: with {false, true} both grounds for refusal hold, and RefuseNotClicked is the one
// given.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecideDownloadTest,
    ::testing::Values(
        DecisionCase{"ClickedAsks", {true, false}, DownloadDecision::Ask},
        DecisionCase{
            "ClickedWhileAskingIsRefused", {true, true}, DownloadDecision::RefuseWhileAsking},
        DecisionCase{"NotClickedIsRefused", {false, false}, DownloadDecision::RefuseNotClicked},
        DecisionCase{
            "NotClickedWhileAskingIsRefused", {false, true}, DownloadDecision::RefuseNotClicked}),
    [](const auto& param) { return std::string(param.param.name); });

// ------------------------------------------------------------------ tracing the click

// One navigation as the engine reports it.
struct Navigation {
  std::string uri;
  bool userGesture;
  bool newWindow = false;
};

struct ClickCase {
  const char* name;
  std::vector<Navigation> navigations;
  std::string downloaded;
  bool startedByClick;
};

class DownloadClicksTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(DownloadClicksTest, TracesTheDownloadToItsNavigation) {
  const ClickCase& c = GetParam();
  DownloadClicks clicks;
  for (const Navigation& navigation : c.navigations) {
    clicks.noteNavigation(navigation.uri, navigation.userGesture, navigation.newWindow);
  }
  EXPECT_EQ(clicks.takeClick(c.downloaded), c.startedByClick);
}

const std::string kPage = "http://127.0.0.1/downloads.html";
const std::string kFile = "http://127.0.0.1/attachment";

// A later navigation to the same address without a gesture wipes an earlier click out, as in
// ClickedOnceThenScriptedAgain. The exception is a new window: {kFile, true, true} followed
// directly by {kFile, false} still yields the click, because that load belongs to the window the
// user opened. The third flag makes the difference between the two.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadClicksTest,
    ::testing::Values(
        ClickCase{"ClickedLink", {{kPage, false}, {kFile, true}}, kFile, true},
        // The engine reports the redirect's target with the click of the first request.
        ClickCase{"ClickedLinkThatRedirects",
                  {{kPage, false}, {"http://127.0.0.1/redirect", true}, {kFile, true}},
                  kFile,
                  true},
        // A link to a new window: the view loads the address itself right after.
        ClickCase{"ClickedNewWindowLink",
                  {{kPage, false}, {kFile, true, true}, {kFile, false}},
                  kFile,
                  true},
        ClickCase{"NewWindowByScript",
                  {{kPage, false}, {kFile, false, true}, {kFile, false}},
                  kFile,
                  false},
        // Something else happened in between: the load is not the new window's.
        ClickCase{"NewWindowClickThenScriptNavigatesElsewhereFirst",
                  {{kFile, true, true}, {"http://127.0.0.1/other", false}, {kFile, false}},
                  kFile,
                  false},
        // A frame loading its source, a script or a refresh: the engine tells them apart from
        // a click the same way.
        ClickCase{"PageNavigatingByItself", {{kPage, false}, {kFile, false}}, kFile, false},
        ClickCase{"TypedAddressOrBookmark", {{kFile, false}}, kFile, false},
        // A script that later goes back to an address once clicked gets no click from it.
        ClickCase{"ClickedOnceThenScriptedAgain", {{kFile, true}, {kFile, false}}, kFile, false},
        ClickCase{"ClickOnAnotherAddress", {{"http://127.0.0.1/other", true}}, kFile, false},
        ClickCase{"NothingNavigated", {}, kFile, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DownloadClicks, OneClickStartsOneDownload) {
  DownloadClicks clicks;
  clicks.noteNavigation(kFile, true, false);
  EXPECT_TRUE(clicks.takeClick(kFile));
  EXPECT_FALSE(clicks.takeClick(kFile));
}

TEST(DownloadClicks, ForgetsTheOldestClicksBeyondItsCapacity) {
  DownloadClicks clicks;
  // Notes one click more than the capacity, n from 0 to kCapacity inclusive, each under its own
  // address. Exactly one has to give way: n=0 is gone, while n=1 shows that no more than the
  // oldest is dropped.
  for (std::size_t n = 0; n <= DownloadClicks::kCapacity; ++n) {
    clicks.noteNavigation(kFile + "?n=" + std::to_string(n), true, false);
  }
  EXPECT_FALSE(clicks.takeClick(kFile + "?n=0"));
  EXPECT_TRUE(clicks.takeClick(kFile + "?n=1"));
  EXPECT_TRUE(clicks.takeClick(kFile + "?n=" + std::to_string(DownloadClicks::kCapacity)));
}

}  // namespace
}  // namespace wrenlight::platform
