#include "platform/MenuLabels.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace wrenlight::platform {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

struct Decoded {
  char32_t character;
  std::size_t length;
};

// The character that starts at `at`. A byte that starts no well-formed sequence counts as a
// character of its own, so that a cut never lands inside a sequence and never reads past
// the end.
Decoded decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    return {lead, 1};
  }
  const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || at + length > text.size()) {
    return {0xFFFD, 1};
  }
  char32_t character = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) {
      return {0xFFFD, 1};
    }
    character = (character << 6) | (byte(at + k) & 0x3F);
  }
  return {character, length};
}

bool within(char32_t c, char32_t first, char32_t last) {
  return c >= first && c <= last;
}

// Characters that never start a character of their own as a reader sees it, but belong to
// the one before: combining marks, the dependent vowel signs of the Indic and Thai scripts,
// Hangul vowel and final jamo, joiners, variation selectors, emoji skin tones and tags. Not
// all of Unicode's table, but what titles are made of in practice.
bool extendsThePrevious(char32_t c) {
  if (within(c, 0x0900, 0x0D7F)) {
    // The Indic blocks share one plan: signs at the same places in each block.
    const char32_t place = c & 0x7F;
    return place <= 0x03 || place == 0x3C || within(place, 0x3E, 0x4D) ||
           within(place, 0x51, 0x57) || within(place, 0x62, 0x63);
  }
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
      {0x05C1, 0x05C2}, {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},
      {0x064B, 0x065F}, {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
      {0x06E7, 0x06E8}, {0x06EA, 0x06ED},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
      {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1},   {0x0EB4, 0x0EBC},   {0x0EC8, 0x0ECE},
      {0x1160, 0x11FF}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200D},
      {0x20D0, 0x20FF}, {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
  };
  for (const auto& [first, last] : kRanges) {
    if (within(c, first, last)) {
      return true;
    }
  }
  return false;
}

bool isRegionalIndicator(char32_t c) {
  return within(c, 0x1F1E6, 0x1F1FF);
}

// Whether the character that starts at `starts[k]` belongs to the same user-perceived
// character as the one before it, so that a cut between them would split it.
bool continuesTheCharacterBefore(std::string_view text, const std::vector<std::size_t>& starts,
                                 std::size_t k) {
  const char32_t c = decodeAt(text, starts[k]).character;
  const char32_t before = decodeAt(text, starts[k - 1]).character;
  if (extendsThePrevious(c) || before == kZeroWidthJoiner) {
    return true;
  }
  if (before == '\r' && c == '\n') {
    return true;
  }
  // A leading Hangul consonant joins the syllable or consonant after it.
  if (within(before, 0x1100, 0x115F) && (within(c, 0x1100, 0x115F) || within(c, 0xAC00, 0xD7A3))) {
    return true;
  }
  if (isRegionalIndicator(c) && isRegionalIndicator(before)) {
    // Flags are pairs of regional indicators: the cut splits one when an odd number of them
    // comes before it.
    std::size_t run = 0;
    for (std::size_t i = k; i > 0 && isRegionalIndicator(decodeAt(text, starts[i - 1]).character);
         --i) {
      ++run;
    }
    return run % 2 == 1;
  }
  return false;
}

}  // namespace

std::string shownTitle(std::string_view title, std::size_t limit) {
  // Where each of the first limit + 1 characters starts; more are never looked at, so a title
  // of megabytes costs no more than a short one.
  std::vector<std::size_t> starts;
  starts.reserve(std::min(limit, title.size()) + 1);
  for (std::size_t at = 0; at < title.size() && starts.size() <= limit;) {
    starts.push_back(at);
    at += decodeAt(title, at).length;
  }
  if (starts.size() <= limit) {
    return std::string(title);
  }
  std::size_t kept = limit;
  while (kept > 0 && continuesTheCharacterBefore(title, starts, kept)) {
    --kept;
  }
  if (kept == 0) {
    // One character as a reader sees it, longer than the whole limit: it is cut after all.
    kept = limit;
  }
  std::string shown(title.substr(0, starts[kept]));
  shown += kCutTitleMark;
  return shown;
}

std::string shownTitleFollowedBy(std::string_view title, std::string_view suffix) {
  if (suffix.empty()) {
    // Whole, as any title: cut where it is shown.
    return std::string(title);
  }
  // What shows the title shows it cut once more at the limit: the whole must fit in it, the
  // title's cut mark included.
  const std::size_t room = kShownTitleCharacters - std::min(suffix.size(), kShownTitleCharacters);
  std::string shown = shownTitle(title, room);
  if (shown != title) {
    shown = shownTitle(title, room - std::min(room, kCutTitleMark.size()));
  }
  shown += suffix;
  return shown;
}

std::string dbusmenuLabel(std::string_view title) {
  const std::string shown = shownTitle(title);
  std::string label;
  label.reserve(shown.size());
  for (char c : shown) {
    label += c;
    if (c == '_') {
      label += '_';
    }
  }
  return label;
}

}  // namespace wrenlight::platform
