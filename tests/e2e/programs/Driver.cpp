#include "tests/e2e/programs/Driver.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace wrenlight::e2e {

void say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void reply(std::string_view verb, std::string_view error) {
  say(error.empty() ? "OK " + std::string(verb) : "ERROR " + std::string(error));
}

void Words::skipSpaces() {
  while (at_ < line_.size() && line_[at_] == ' ') {
    ++at_;
  }
}

std::string Words::next() {
  skipSpaces();
  const std::size_t end = line_.find(' ', at_);
  std::string word = line_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
  at_ = end == std::string::npos ? line_.size() : end;
  return word;
}

std::optional<double> Words::nextNumber() {
  const std::string word = next();
  try {
    std::size_t used = 0;
    const double value = std::stod(word, &used);
    return used == word.size() ? std::optional(value) : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string Words::rest() {
  skipSpaces();
  return line_.substr(at_);
}

std::vector<std::string> Words::remaining() {
  std::vector<std::string> words;
  while (!empty()) {
    words.push_back(next());
  }
  return words;
}

bool Words::empty() {
  skipSpaces();
  return at_ >= line_.size();
}

CommandInput::CommandInput(std::function<void(const std::string&)> onLine,
                           std::function<void()> onEnd)
    : onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {
  channel_ = g_io_channel_unix_new(0);
  watch_ = g_io_add_watch(channel_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                          &CommandInput::onReadable, this);
}

CommandInput::~CommandInput() {
  if (watch_ != 0) {
    g_source_remove(watch_);
  }
  g_io_channel_unref(channel_);
}

gboolean CommandInput::onReadable(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* self = static_cast<CommandInput*>(data);
  gchar* line = nullptr;
  gsize terminator = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, &terminator, nullptr);
  if (status == G_IO_STATUS_NORMAL && line) {
    std::string text(line, terminator);
    g_free(line);
    if (!text.empty() && text.back() == '\r') {
      text.pop_back();
    }
    if (!text.empty()) {
      self->onLine_(text);
    }
    return G_SOURCE_CONTINUE;
  }
  g_free(line);
  if (status == G_IO_STATUS_AGAIN) {
    return G_SOURCE_CONTINUE;
  }
  self->watch_ = 0;
  if (self->onEnd_) {
    auto onEnd = std::move(self->onEnd_);
    onEnd();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace wrenlight::e2e
