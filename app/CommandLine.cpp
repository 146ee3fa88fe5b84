/*
 * Turns the arguments of a start into a request plus the actions to perform. One pass over the
 * arguments looks each option up in a table; the first argument that cannot be used ends the pass
 * with an error result, while help and version are only noted and decided after the loop. Nothing
 * is printed or performed here: the caller acts on the result.
 */
#include "app/CommandLine.h"

#include <array>

#include "model/Translation.h"
#include "wrenlight/Version.h"

namespace wrenlight {

namespace {

using Kind = CommandLineAction::Kind;

// The options that ask the running copy for something, by their long names.
struct ActionOption {
  std::string_view name;
  Kind kind;
};

constexpr std::array<ActionOption, 4> kActionOptions{{
    {"--open-browser", Kind::OpenBrowser},
    {"--bookmarks-manager", Kind::BookmarksManager},
    {"--settings", Kind::Settings},
    {"--open", Kind::OpenBookmark},
}};

// Translated where it is printed.
constexpr std::string_view kUsage = trNoop(
    "Usage: wrenlight [OPTION...]\n"
    "\n"
    "A small web browser in the tray. Started while it runs already, Wrenlight hands the\n"
    "actions to the running copy and exits at once.\n"
    "\n"
    "Actions:\n"
    "  --open-browser          open the browser below the tray icon\n"
    "  --bookmarks-manager     open the bookmarks manager\n"
    "  --settings              open the settings window\n"
    "  --open=ID, --open ID    open the bookmark with the id ID, as a click on its\n"
    "                          tray icon does\n"
    "\n"
    "  -h, --help              show this help and exit\n"
    "  --version               show the version and exit\n");

// Matches the whole name exactly, so a shortened "--set" finds nothing. The pointer goes into the
// constant table and stays valid; null means no action has that name.
const ActionOption* actionOption(std::string_view name) {
  for (const ActionOption& option : kActionOptions) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

// Starts from a fresh result, so actions collected before the error are dropped rather than run in
// part.
CommandLine misuse(std::string error) {
  CommandLine misused;
  misused.request = CommandLine::Request::Misuse;
  misused.error = std::move(error);
  return misused;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
  CommandLine parsed;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    // The program opens no files: whatever is not an option has no place on its command line.
    if (optionsEnded || !argument.starts_with('-') || argument == "-") {
      return misuse(formatText(tr("unexpected argument '%s'"), {argument}));
    }
    if (argument == "--") {
      // A lone "--" is accepted, but anything after it, even "--settings" or a second "--", is an
      // unexpected argument.
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Cuts at the first '=' only: "--open=a=b" gives the name "--open" and later the id "a=b".
    // Without '=', `equals` is npos and the name is the whole argument.
    const std::string_view name = argument.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const ActionOption* option = argument.starts_with("--") ? actionOption(name) : nullptr;
    const bool takesValue = option && option->kind == Kind::OpenBookmark;
    // Unknown names pass through, so "--bogus=1" is reported below as an unknown option instead of
    // one that takes no value.
    if (hasValue && !takesValue && (option || name == "--help" || name == "--version")) {
      return misuse(formatText(tr("option '%s' takes no value"), {name}));
    }
    if (argument == "--help" || argument == "-h") {
      help = true;
      continue;
    }
    if (argument == "--version") {
      version = true;
      continue;
    }
    if (!option) {
      return misuse(formatText(tr("unknown option '%s'"), {name}));
    }
    CommandLineAction action{option->kind, {}};
    if (hasValue) {
      action.bookmarkId = argument.substr(equals + 1);
    } else if (takesValue && index + 1 < arguments.size() &&
               !arguments[index + 1].starts_with('-')) {
      // The id is the next argument, unless that is an option: "--open --settings" has lost
      // its id rather than naming a bookmark "--settings" (--open=ID takes any id).
      action.bookmarkId = arguments[++index];
    }
    // Catches "--open" at the end, "--open=" and an empty next argument alike.
    if (takesValue && action.bookmarkId.empty()) {
      return misuse(tr("option '--open' needs the id of a bookmark"));
    }
    parsed.actions.push_back(std::move(action));
  }
  // Checked after the loop so that an error further on still wins, as in "--help --bogus". Actions
  // given alongside are left out.
  if (help) {
    return {Request::Help, {}, {}};
  }
  if (version) {
    return {Request::Version, {}, {}};
  }
  return parsed;
}

std::string_view CommandLine::usage() {
  return kUsage;
}

std::string CommandLine::versionLine() {
  return "Wrenlight " + std::string(kVersionText) + "\n";
}

}  // namespace wrenlight
