/*
 * Checks how a list of arguments becomes a request, a list of actions and an error text. Each row
 * of the table is parsed once and all three results are compared, so a row also proves what must
 * stay empty. A separate test ties the usage text to the options that the parser knows.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace wrenlight {
namespace {

using Kind = CommandLineAction::Kind;
using Request = CommandLine::Request;

struct ParseCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores, which is all that GoogleTest accepts there.
  const char* name;
  std::vector<std::string> arguments;
  Request request;
  // In the order given on the command line. Empty in the rows whose request is Help, Version or
  // Misuse, even if valid actions stood beside the option that decided it.
  std::vector<CommandLineAction> actions;
  // For a misused command line: what the line of error says.
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of a dump of the
// object's bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class CommandLineParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParsing, ReadsTheRequestTheActionsAndWhatIsWrong) {
  const ParseCase& c = GetParam();
  const CommandLine parsed = CommandLine::parse(c.arguments);
  EXPECT_EQ(parsed.request, c.request);
  EXPECT_EQ(parsed.actions, c.actions);
  // Compared for valid command lines too, where it must be empty.
  EXPECT_EQ(parsed.error, c.error);
}

const CommandLineAction kOpenBrowser{Kind::OpenBrowser, ""};
const CommandLineAction kBookmarksManager{Kind::BookmarksManager, ""};
const CommandLineAction kSettings{Kind::Settings, ""};

// Builds the expected action for an id, which is compared exactly as typed after the option.
CommandLineAction open(std::string id) {
  return {Kind::OpenBookmark, std::move(id)};
}

// The rows fix the precedence: misuse beats help, and help beats version, whatever their order. An
// option is split at its first equals sign, so "--open=a=b" gives the id "a=b", and "--bogus=1" is
// reported as '--bogus'. With the equals form an id may look like an option, as in
// "--open=--settings"; as a separate argument, "--settings" is not taken for an id and the id
// counts as missing. After "--" nothing is an option any more, so "--settings" there is an
// unexpected argument. A lone "-" is an argument, not an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(
        ParseCase{"nothing", {}, Request::Run, {}, ""},
        ParseCase{"open_browser", {"--open-browser"}, Request::Run, {kOpenBrowser}, ""},
        ParseCase{
            "bookmarks_manager", {"--bookmarks-manager"}, Request::Run, {kBookmarksManager}, ""},
        ParseCase{"settings", {"--settings"}, Request::Run, {kSettings}, ""},
        ParseCase{"open_with_equals", {"--open=A1-B2"}, Request::Run, {open("A1-B2")}, ""},
        ParseCase{"open_then_id", {"--open", "A1-B2"}, Request::Run, {open("A1-B2")}, ""},
        ParseCase{"open_an_id_that_looks_like_an_option",
                  {"--open=--settings"},
                  Request::Run,
                  {open("--settings")},
                  ""},
        ParseCase{"open_an_id_with_equals", {"--open=a=b"}, Request::Run, {open("a=b")}, ""},
        ParseCase{"actions_in_their_order",
                  {"--settings", "--open", "X", "--open-browser"},
                  Request::Run,
                  {kSettings, open("X"), kOpenBrowser},
                  ""},
        ParseCase{
            "end_of_options_alone", {"--open-browser", "--"}, Request::Run, {kOpenBrowser}, ""},
        ParseCase{"help", {"--help"}, Request::Help, {}, ""},
        ParseCase{"short_help", {"-h"}, Request::Help, {}, ""},
        ParseCase{"help_among_actions", {"--settings", "--help"}, Request::Help, {}, ""},
        ParseCase{"version", {"--version"}, Request::Version, {}, ""},
        ParseCase{"help_wins_over_version", {"--version", "--help"}, Request::Help, {}, ""},
        ParseCase{"unknown_option", {"--bogus"}, Request::Misuse, {}, "unknown option '--bogus'"},
        ParseCase{"unknown_option_with_a_value",
                  {"--bogus=1"},
                  Request::Misuse,
                  {},
                  "unknown option '--bogus'"},
        ParseCase{"unknown_short_option", {"-x"}, Request::Misuse, {}, "unknown option '-x'"},
        ParseCase{"an_option_with_one_dash",
                  {"-settings"},
                  Request::Misuse,
                  {},
                  "unknown option '-settings'"},
        ParseCase{"unknown_option_wins_over_help",
                  {"--help", "--bogus"},
                  Request::Misuse,
                  {},
                  "unknown option '--bogus'"},
        ParseCase{"open_without_id",
                  {"--open"},
                  Request::Misuse,
                  {},
                  "option '--open' needs the id of a bookmark"},
        ParseCase{"open_with_an_empty_id",
                  {"--open="},
                  Request::Misuse,
                  {},
                  "option '--open' needs the id of a bookmark"},
        ParseCase{"open_followed_by_an_option",
                  {"--open", "--settings"},
                  Request::Misuse,
                  {},
                  "option '--open' needs the id of a bookmark"},
        ParseCase{"a_value_for_an_option_without_one",
                  {"--settings=yes"},
                  Request::Misuse,
                  {},
                  "option '--settings' takes no value"},
        ParseCase{"a_value_for_help",
                  {"--help=all"},
                  Request::Misuse,
                  {},
                  "option '--help' takes no value"},
        ParseCase{"an_extra_argument",
                  {"page.html"},
                  Request::Misuse,
                  {},
                  "unexpected argument 'page.html'"},
        ParseCase{"an_extra_argument_after_an_id",
                  {"--open", "A", "B"},
                  Request::Misuse,
                  {},
                  "unexpected argument 'B'"},
        ParseCase{"a_lone_dash", {"-"}, Request::Misuse, {}, "unexpected argument '-'"},
        ParseCase{"an_option_after_the_end_of_options",
                  {"--", "--settings"},
                  Request::Misuse,
                  {},
                  "unexpected argument '--settings'"}),
    [](const auto& param) { return std::string(param.param.name); });

// An option added to the parser has to be added to this list by hand; the test cannot discover it.
TEST(CommandLine, TheUsageNamesEveryOption) {
  for (const char* option : {"--open-browser", "--bookmarks-manager", "--settings", "--open=ID",
                             "--open ID", "--help", "--version"}) {
    // The option is streamed into the message, since the failed comparison alone would show two
    // positions and not say which name is absent.
    EXPECT_NE(CommandLine::usage().find(option), std::string_view::npos) << option;
  }
  // The trailing space makes sure that the program's name ends there and something follows it on
  // the line.
  EXPECT_TRUE(CommandLine::usage().starts_with("Usage: wrenlight "));
  EXPECT_TRUE(CommandLine::usage().ends_with("\n"));
}

}  // namespace
}  // namespace wrenlight
