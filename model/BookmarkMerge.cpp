#include "model/BookmarkMerge.h"

#include <functional>

namespace wrenlight {

namespace {

std::string keyOf(std::string_view id, std::size_t occurrence) {
  std::string key(id);
  key.push_back('\0');  // no id can hold it in the middle of a key
  key += std::to_string(occurrence);
  return key;
}

}  // namespace

std::size_t RecordDigests::keyOf(std::string_view id, std::size_t occurrence) {
  // The boost-style combination spreads the occurrence over every bit of the id's hash.
  std::size_t key = std::hash<std::string_view>{}(id);
  key ^= std::hash<std::size_t>{}(occurrence) + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
  return key;
}

RecordDigests::RecordDigests(const std::vector<Bookmark>& records) {
  digests_.reserve(records.size());
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(records.size());
  const std::hash<Bookmark> hash;
  for (const Bookmark& record : records) {
    digests_.emplace(keyOf(record.id, seen[record.id]++), hash(record));
  }
}

const std::size_t* RecordDigests::find(std::string_view id, std::size_t occurrence) const {
  auto found = digests_.find(keyOf(id, occurrence));
  return found == digests_.end() ? nullptr : &found->second;
}

std::vector<Bookmark> mergeBookmarks(const RecordDigests& base, const std::vector<Bookmark>& ours,
                                     const std::vector<Bookmark>& theirs, bool preferOurs) {
  const std::hash<Bookmark> hash;
  std::unordered_map<std::string, std::size_t> ourPositions;
  ourPositions.reserve(ours.size());
  std::vector<std::size_t> ourOccurrences;
  ourOccurrences.reserve(ours.size());
  {
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t position = 0; position < ours.size(); ++position) {
      const std::size_t occurrence = seen[ours[position].id]++;
      ourOccurrences.push_back(occurrence);
      ourPositions.emplace(keyOf(ours[position].id, occurrence), position);
    }
  }

  std::vector<Bookmark> merged;
  merged.reserve(theirs.size() + ours.size());
  std::vector<bool> taken(ours.size(), false);
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(theirs.size());
  for (const Bookmark& their : theirs) {
    const std::size_t occurrence = seen[their.id]++;
    const std::string key = keyOf(their.id, occurrence);
    const std::size_t* before = base.find(their.id, occurrence);
    auto ourPosition = ourPositions.find(key);
    const Bookmark* our = ourPosition == ourPositions.end() ? nullptr : &ours[ourPosition->second];
    if (our) {
      taken[ourPosition->second] = true;
    }
    if (!before) {
      // New on their side (or on both at once: theirs is as good as ours then, unless ours
      // is the later write).
      merged.push_back(our && preferOurs ? *our : their);
      continue;
    }
    const bool theyChanged = hash(their) != *before;
    if (!our) {
      // We removed it; a change of theirs since counts for more than the removal.
      if (theyChanged) {
        merged.push_back(their);
      }
      continue;
    }
    const bool weChanged = hash(*our) != *before;
    if (weChanged && (!theyChanged || preferOurs)) {
      merged.push_back(*our);
    } else {
      merged.push_back(their);
    }
  }
  for (std::size_t position = 0; position < ours.size(); ++position) {
    if (taken[position]) {
      continue;
    }
    const Bookmark& our = ours[position];
    // Not in theirs: added on our side, or removed on theirs, which stands unless we changed
    // the record since.
    const std::size_t* before = base.find(our.id, ourOccurrences[position]);
    if (!before || hash(our) != *before) {
      merged.push_back(our);
    }
  }
  return merged;
}

}  // namespace wrenlight
