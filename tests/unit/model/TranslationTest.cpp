/*
 * Checks how formatText fills a pattern and how texts are looked up through gettext. The lookups
 * run once without a catalogue, where the English text comes back, and once against the German
 * catalogue from the build directory. The German fixture changes the environment and the locale of
 * the whole process, so it has to put both back after each test.
 */
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/Translation.h"

namespace wrenlight {
namespace {

// The name becomes part of the test's name, so it must be unique and fit for an identifier.
struct FormatCase {
  const char* name;
  std::string_view pattern;
  std::vector<std::string_view> arguments;  // at most two
  std::string expected;
};

class FormatTextTest : public testing::TestWithParam<FormatCase> {};

// The arguments as a caller writes them, in braces.
std::string formatted(const FormatCase& given) {
  const std::vector<std::string_view>& a = given.arguments;
  // The length of a braced list is fixed when the code is compiled, so each count needs its own
  // call. A case with three arguments would lose the third.
  switch (a.size()) {
    case 0:
      return formatText(given.pattern, {});
    case 1:
      return formatText(given.pattern, {a[0]});
    default:
      return formatText(given.pattern, {a[0], a[1]});
  }
}

TEST_P(FormatTextTest, PutsTheArgumentsInPlace) {
  EXPECT_EQ(formatted(GetParam()), GetParam().expected);
}

// Inserted text is not searched for placeholders again, so the argument "%s 50%" arrives
// unchanged. A placeholder without an argument becomes empty: "%s and %s" with only "one" gives
// "one and ". Directives other than %s, %1$s and the like and %% stay as written.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTextTest,
    testing::Values(FormatCase{"InOrder",
                               "\"%s\" could not be saved (%s).",
                               {"Mail", "disk full"},
                               "\"Mail\" could not be saved (disk full)."},
                    FormatCase{"Numbered",
                               "(%2$s) \xE2\x80\x9E%1$s\xE2\x80\x9C",
                               {"Mail", "disk full"},
                               "(disk full) \xE2\x80\x9EMail\xE2\x80\x9C"},
                    FormatCase{"NumberedTwice", "%1$s, %1$s", {"a"}, "a, a"},
                    FormatCase{"PercentSign", "100%% of %s", {"it"}, "100% of it"},
                    FormatCase{"ArgumentHoldingAPercent", "Saved: %s", {"%s 50%"}, "Saved: %s 50%"},
                    FormatCase{"NoPlaceholder", "Saved", {"unused"}, "Saved"},
                    FormatCase{"TooFewArguments", "%s and %s", {"one"}, "one and "},
                    FormatCase{"NumberBeyondTheArguments", "%3$s.", {"one"}, "."},
                    FormatCase{"LonePercentAtTheEnd", "50%", {}, "50%"},
                    FormatCase{"OtherDirectiveKeptAsWritten", "%d %1$x", {"one"}, "%d %1$x"}),
    [](const testing::TestParamInfo<FormatCase>& shown) { return std::string(shown.param.name); });

// Without a bound catalogue (the tests, a locale without one) every text is the English one.
TEST(TranslationTest, WithoutACatalogueTheEnglishTextsShow) {
  EXPECT_EQ(tr("Open Browser"), "Open Browser");
  EXPECT_EQ(trc("menu", "About"), "About");
  // trn only chooses the form; the placeholder stays for formatText to fill.
  EXPECT_EQ(trn("%s unread", "%s unread", 1), "%s unread");
  EXPECT_EQ(trn("an item", "items", 1), "an item");
  EXPECT_EQ(trn("an item", "items", 2), "items");
  EXPECT_EQ(trNoop("Small (13)"), "Small (13)");
}

// The German catalogue as the build compiles it, looked up as the program looks it up.
class GermanCatalogueTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("LANGUAGE", "de", 1);
    // Any locale but "C" and "POSIX" lets LANGUAGE choose; C.UTF-8 is on every machine.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    bindtextdomain(kTextDomain, WRENLIGHT_BUILD_LOCALE_DIR);
    // The expected texts are compared byte for byte, so the catalogue must answer in UTF-8
    // whatever the locale's own encoding.
    bind_textdomain_codeset(kTextDomain, "UTF-8");
  }
  void TearDown() override {
    // The domain stays bound, but in the "C" locale gettext does not translate, so tests that
    // expect English hold in whatever order they run.
    std::setlocale(LC_ALL, "C");
    unsetenv("LANGUAGE");
  }
};

TEST_F(GermanCatalogueTest, TranslatesTheMenu) {
  EXPECT_EQ(tr("Open Browser"), "Browser öffnen");
  EXPECT_EQ(tr("Bookmarks Manager"), "Lesezeichenverwaltung");
}

TEST_F(GermanCatalogueTest, TellsTheMeaningsOfOneEnglishTextApart) {
  // The context is part of the lookup, so one English text can have two translations.
  EXPECT_EQ(trc("menu", "About"), "Info");
  EXPECT_EQ(trc("window title", "About"), "Über Wrenlight");
}

TEST_F(GermanCatalogueTest, ChoosesThePluralFormByTheCount) {
  constexpr const char* kOne =
      "%s. Your changes are kept, and saving is tried again every %s second.";
  constexpr const char* kMany =
      "%s. Your changes are kept, and saving is tried again every %s seconds.";
  // The German singular names no number, so the argument "1" goes unused; the plural below prints
  // its 30.
  EXPECT_EQ(formatText(trn(kOne, kMany, 1), {"Voll", "1"}),
            "Voll. Ihre Änderungen bleiben erhalten; das Speichern wird jede Sekunde erneut "
            "versucht.");
  EXPECT_EQ(formatText(trn(kOne, kMany, 30), {"Voll", "30"}),
            "Voll. Ihre Änderungen bleiben erhalten; das Speichern wird alle 30 Sekunden erneut "
            "versucht.");
}

TEST_F(GermanCatalogueTest, LeavesAnUnknownTextInEnglish) {
  EXPECT_EQ(tr("A text no catalogue has"), "A text no catalogue has");
  // The context serves the lookup only and must not appear in the text that comes back.
  EXPECT_EQ(trc("menu", "A text no catalogue has"), "A text no catalogue has");
}

}  // namespace
}  // namespace wrenlight
