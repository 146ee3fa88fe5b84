#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Bookmark.h"

namespace wrenlight {

// Outcome of reading a bookmarks document: the whole collection, or why it was rejected.
// Reading is all or nothing; a rejected document yields no record at all.
struct DecodeResult {
  std::optional<BookmarkCollection> collection;
  std::string error;

  explicit operator bool() const { return collection.has_value(); }
};

DecodeResult decodeBookmarks(std::string_view json);

enum class JsonLayout {
  Compact,  // the bookmarks file: no whitespace between tokens
  Pretty,   // exports: one member per line, two spaces per level
};

// Writes the document with the keys in field order and absent optionals omitted. Returns
// nothing when the collection holds a number JSON cannot express (NaN or an infinity).
std::optional<std::string> encodeBookmarks(const BookmarkCollection& collection, JsonLayout layout);

}  // namespace wrenlight
