#pragma once

#include <string>
#include <string_view>

#include "model/Bookmark.h"
#include "model/Result.h"

namespace wrenlight {

// Reads a bookmarks document: the whole collection, or why it was rejected. Reading is all
// or nothing; a rejected document yields no record at all.
Result<BookmarkCollection> decodeBookmarks(std::string_view json);

enum class JsonLayout {
  Compact,  // the bookmarks file: no whitespace between tokens
  Pretty,   // exports: one member per line, two spaces per level
};

// Writes the document with the keys in field order and absent optionals omitted. Fails when
// the collection holds a number JSON cannot express (NaN or an infinity), naming the first.
Result<std::string> encodeBookmarks(const BookmarkCollection& collection, JsonLayout layout);

}  // namespace wrenlight
