/*
 * Builds bookmark collections from seeded random draws and turns a collection into document text
 * for the benchmarks. One engine feeds every draw, so each value depends on the seed and on the
 * number of draws before it: adding, removing or reordering a draw changes what follows. The index
 * and the site use up no draws, so a shorter collection equals the start of a longer one, and two
 * sites with one seed differ only in their urls.
 */
#include "bench/DocumentGenerator.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "model/BookmarkCodec.h"

namespace wrenlight::bench {
namespace {

// The stated size has to match the list: a larger one would compile and leave empty entries at the
// end for pick() to return.
constexpr std::array<std::string_view, 24> kWords = {
    "News",      "Weather", "Mail",   "Calendar", "Docs",      "Recipes", "Music",  "Maps",
    "Notes",     "Forum",   "Wiki",   "Bank",     "Tickets",   "Café",    "Über",   "Projekt",
    "Übersicht", "Δοκιμή",  "日本語", "Blog",     "Dashboard", "Status",  "Issues", "Reader"};

constexpr std::array<std::string_view, 8> kHosts = {
    "www.example.com", "news.example.org", "mail.example.net",  "docs.example.io",
    "shop.example.de", "wiki.example.fr",  "app.example.co.uk", "status.example.dev"};

constexpr std::array<std::string_view, 8> kSections = {"articles", "inbox", "guides", "browse",
                                                       "projects", "board", "watch",  "read"};

constexpr std::array<std::string_view, 6> kSymbols = {"globe",    "book",       "star.fill",
                                                      "envelope", "music.note", "house"};

constexpr std::array<std::string_view, 5> kEmoji = {"🦉", "📚", "🎵", "☕", "🗺️"};

constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Mobile Safari/537.36";

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  Bookmark record(std::size_t index, std::string_view site) {
    Bookmark b;
    b.id = uuid();
    b.title = title();
    const std::string_view host = pick(kHosts);
    // The index ends the path, which keeps urls distinct within one collection even when host and
    // section repeat.
    b.url = "https://" + std::string(host) + "/" + std::string(site) + "/" +
            std::string(pick(kSections)) + "/" + std::to_string(index);
    if (chance(0.3)) {
      b.url += "?ref=tray&lang=en";
    }
    b.isPinned = chance(0.2);
    b.isAddedToMenuBar = chance(0.15);
    if (chance(0.5)) {
      b.iconURL = "https://" + std::string(host) + "/favicon.ico";
    }
    // Creation times over the last few years, with the sub-second part a clock gives.
    b.createdAt = 700'000'000.0 + uniform() * 60'000'000.0;
    if (chance(0.3)) {
      // Steps of 10 from 400 to 1190 for the width, and from 500 to 1090 for the height.
      b.preferredWidth = 400 + 10 * below(80);
      b.preferredHeight = 500 + 10 * below(60);
    }
    b.shouldReloadOnOpen = chance(0.1);
    b.isAlwaysOnTop = chance(0.8);
    b.prefersDetached = chance(0.1);
    b.openInSystemBrowser = chance(0.05);
    if (chance(0.05)) {
      b.userAgent = std::string(kUserAgent);
    }
    // The symbol is drawn only when the emoji was not, so a record never has both: 10% get an
    // emoji, 20% of the other 90% (18%) a symbol, and 72% neither.
    if (chance(0.1)) {
      b.customEmoji = std::string(pick(kEmoji));
    } else if (chance(0.2)) {
      b.sfSymbolName = std::string(pick(kSymbols));
    }
    if (chance(0.2)) {
      b.menubarIconSize = 16 + 2 * below(4);
    }
    return b;
  }

 private:
  std::string uuid() {
    const std::uint64_t high = random_();
    const std::uint64_t low = random_();
    char text[37];
    // 32 hex digits, 4 hyphens and the terminator fill the 37 bytes. The fixed 4 marks a version 4
    // UUID, and 0x8000 over 14 random bits makes the fourth group start with 8, 9, A or B.
    std::snprintf(text, sizeof text, "%08X-%04X-4%03X-%04X-%012llX",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0x0FFF),
                  static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
  }

  std::string title() {
    std::string text(pick(kWords));
    // below(4) gives 0 to 3 further words, so a title has one to four, and a word may repeat.
    for (int words = static_cast<int>(below(4)); words > 0; --words) {
      text += chance(0.1) ? " & " : " ";
      text += pick(kWords);
    }
    return text;
  }

  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& items) {
    return items[below(N)];
  }

  // The bound must not be zero, as it is the divisor.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }
  // The standard fixes the engine's numbers but not this distribution's, so another standard
  // library may give other records for the same seed.
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  bool chance(double p) { return uniform() < p; }

  std::mt19937_64 random_;
};

}  // namespace

BookmarkCollection makeCollection(std::size_t count, std::uint64_t seed, std::string_view site) {
  Generator generator(seed);
  BookmarkCollection collection;
  collection.bookmarks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    collection.bookmarks.push_back(generator.record(i, site));
  }
  return collection;
}

std::string makeDocument(const BookmarkCollection& collection) {
  Result<std::string> bytes = encodeBookmarks(collection, JsonLayout::Compact);
  // A benchmark has nothing to measure without its document, so a failed encoding ends the
  // process.
  if (!bytes.ok()) {
    std::fprintf(stderr, "wrenlight_bench: a generated collection could not be encoded: %s\n",
                 bytes.error().description.c_str());
    std::abort();
  }
  return std::move(bytes).value();
}

}  // namespace wrenlight::bench
