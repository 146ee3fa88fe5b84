#pragma once

// What the programs the end-to-end tests drive have in common: they print one event a line
// on stdout, and take one command a line on stdin, answered "OK <verb>" or "ERROR <text>".

#include <glib.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenlight::e2e {

// Writes one line to stdout and flushes it: the test waits for it as it comes.
void say(std::string_view line);

// Answers a command: "OK <verb>" when `error` is empty, else "ERROR <error>".
void reply(std::string_view verb, std::string_view error);

// The words of one command line, taken from the left. Words are separated by spaces; `rest`
// takes everything left as it was typed, for texts that hold spaces.
class Words {
 public:
  explicit Words(std::string line) : line_(std::move(line)) {}

  std::string next();
  std::optional<double> nextNumber();
  std::string rest();
  // Every word left, one by one.
  std::vector<std::string> remaining();
  bool empty();

 private:
  void skipSpaces();

  std::string line_;
  std::size_t at_ = 0;
};

// Reads stdin on the main loop and hands each non-empty line, without its line end, to
// `onLine`. When the input ends (the test went away), `onEnd` runs once and nothing more is
// read.
class CommandInput {
 public:
  CommandInput(std::function<void(const std::string& line)> onLine, std::function<void()> onEnd);
  ~CommandInput();
  CommandInput(const CommandInput&) = delete;
  CommandInput& operator=(const CommandInput&) = delete;

 private:
  static gboolean onReadable(GIOChannel* channel, GIOCondition condition, gpointer self);

  std::function<void(const std::string&)> onLine_;
  std::function<void()> onEnd_;
  GIOChannel* channel_ = nullptr;
  guint watch_ = 0;
};

}  // namespace wrenlight::e2e
