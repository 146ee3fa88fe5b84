#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wrenlight::testing {

// Titles of every length a page may give itself, and how each is shown wherever the program
// quotes a title: its rows, alerts, window titles, tool tips and log lines. Each surface runs
// the whole table, so that none of them can follow a megabyte of text.
struct LongTitleCase {
  std::string name;
  std::string title;
  std::string shown;
};

inline std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

inline std::vector<LongTitleCase> longTitleCases() {
  return {
      {"AHundredCharactersStayWhole", repeated("a", 100), repeated("a", 100)},
      {"AHundredAndOneAreCut", repeated("a", 101), repeated("a", 100) + "..."},
      {"AMegabyteIsCut", repeated("a", 1 << 20), repeated("a", 100) + "..."},
      // Two bytes a character: the cut counts characters, not bytes.
      {"AccentedLettersAreCountedAsCharacters", repeated("\u00e9", 101),
       repeated("\u00e9", 100) + "..."},
      // A thumb and its skin tone are two code points but one character to a reader; after
      // the leading "x" the hundredth code point is a skin tone, so its thumb goes with it.
      {"EmojiWithModifiersAreNeverSplit", "x" + repeated("\U0001F44D\U0001F3FD", 60),
       "x" + repeated("\U0001F44D\U0001F3FD", 49) + "..."},
  };
}

// Names each instance of a table after its case.
struct LongTitleCaseName {
  std::string operator()(const ::testing::TestParamInfo<LongTitleCase>& info) const {
    return info.param.name;
  }
};

}  // namespace wrenlight::testing
