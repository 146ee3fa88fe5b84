#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Bookmark.h"

namespace wrenlight {

// What each record of a bookmarks document looked like, kept small: a hash per record, found
// by a hash of the record's id and of how many records with that id come before it (a list
// may hold one id more than once). Both are 64-bit hashes, so that keeping the digests of a
// large list after every save allocates nothing per record. It stands for the document the program
// last read or wrote, the common ancestor of its own list and of a file another program (a sync
// tool, an editor, a second machine) wrote since.
class RecordDigests {
 public:
  RecordDigests() = default;
  explicit RecordDigests(const std::vector<Bookmark>& records);

  // The hash of the `occurrence`-th record with `id`, if the document had one.
  const std::size_t* find(std::string_view id, std::size_t occurrence) const;
  bool empty() const { return digests_.empty(); }

 private:
  static std::size_t keyOf(std::string_view id, std::size_t occurrence);

  std::unordered_map<std::size_t, std::size_t> digests_;
};

// Merges two lists that both started from the document `base` describes, record by record: a
// record changed, added or removed on one side only keeps that side's version; where both
// sides changed the same record, `preferOurs` decides (the side written later wins). The
// result has their records in the order of `theirs`, followed by records only `ours` holds, in
// their order.
std::vector<Bookmark> mergeBookmarks(const RecordDigests& base, const std::vector<Bookmark>& ours,
                                     const std::vector<Bookmark>& theirs, bool preferOurs);

}  // namespace wrenlight
