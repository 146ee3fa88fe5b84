#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/Bookmark.h"

namespace wrenlight::bench {

// Makes collections that look like a real user's: upper-case UUIDs, titles of a few words
// (some not ASCII), addresses with paths and queries, and the optional fields present on
// a fraction of the records only. The same seed gives the same records. `site` goes into
// every address, so collections made with different sites share no url.
BookmarkCollection makeCollection(std::size_t count, std::uint64_t seed, std::string_view site);

// The compact document the store would write for the collection.
std::string makeDocument(const BookmarkCollection& collection);

}  // namespace wrenlight::bench
