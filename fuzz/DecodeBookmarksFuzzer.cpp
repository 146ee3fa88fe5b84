// Feeds arbitrary bytes to the bookmarks reader. Whatever it accepts must survive a trip
// through the writer: the store rewrites the file after every change, so a collection we
// can read but not write back (or write but not read back) would lose the user's data.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/BookmarkCodec.h"

namespace {

using wrenlight::BookmarkCollection;
using wrenlight::JsonLayout;
using wrenlight::Result;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_decode_bookmarks: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

const char* layoutName(JsonLayout layout) {
  return layout == JsonLayout::Compact ? "compact" : "pretty";
}

void checkRoundTrip(const BookmarkCollection& collection, JsonLayout layout) {
  Result<std::string> written = wrenlight::encodeBookmarks(collection, layout);
  // Nothing the reader accepts holds a NaN or an infinity, so writing must succeed.
  if (!written.ok()) {
    fail("a decoded collection could not be encoded",
         std::string(layoutName(layout)) + ": " + written.error().description);
  }
  Result<BookmarkCollection> again = wrenlight::decodeBookmarks(*written);
  if (!again.ok()) {
    fail("the encoder's output was rejected", again.error().description + "\n" + *written);
  }
  // == compares doubles by value: "-0" reads back as the integer 0, which is the same number.
  if (*again != collection) {
    fail("the encoder's output decodes to a different collection", *written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  Result<BookmarkCollection> decoded = wrenlight::decodeBookmarks(json);
  if (!decoded.ok()) {
    if (decoded.error().description.empty()) {
      fail("a rejected document came without a reason", json);
    }
    return 0;
  }
  checkRoundTrip(*decoded, JsonLayout::Compact);
  checkRoundTrip(*decoded, JsonLayout::Pretty);
  return 0;
}
