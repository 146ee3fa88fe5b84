#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/Bookmark.h"

namespace wrenlight {

// A set of a record's members, one bit per line of kBookmarkFields, so that an observer can
// ask whether a change touched what it shows.
class BookmarkFieldSet {
 public:
  constexpr BookmarkFieldSet() = default;

  static BookmarkFieldSet all() {
    BookmarkFieldSet set;
    set.bits_.set();
    return set;
  }
  template <typename... T>
  static BookmarkFieldSet of(T Bookmark::*... members) {
    BookmarkFieldSet set;
    (set.bits_.set(indexOf(members)), ...);
    return set;
  }
  // The members in which `before` and `after` differ.
  static BookmarkFieldSet between(const Bookmark& before, const Bookmark& after) {
    BookmarkFieldSet set;
    std::size_t index = 0;
    forEachBookmarkField([&](const auto& field) {
      if (before.*field.member != after.*field.member) {
        set.bits_.set(index);
      }
      ++index;
    });
    return set;
  }

  template <typename T>
  bool contains(T Bookmark::*member) const {
    return bits_.test(indexOf(member));
  }
  bool intersects(const BookmarkFieldSet& other) const { return (bits_ & other.bits_).any(); }
  bool empty() const { return bits_.none(); }
  BookmarkFieldSet& operator|=(const BookmarkFieldSet& other) {
    bits_ |= other.bits_;
    return *this;
  }
  friend bool operator==(const BookmarkFieldSet&, const BookmarkFieldSet&) = default;

  // The position of `member` in kBookmarkFields.
  template <typename T>
  static constexpr std::size_t indexOf(T Bookmark::*member) {
    std::size_t index = 0;
    std::size_t found = kBookmarkFieldCount;
    forEachBookmarkField([&](const auto& field) {
      if constexpr (std::is_same_v<decltype(field.member), T Bookmark::*>) {
        if (field.member == member) {
          found = index;
        }
      }
      ++index;
    });
    return found;
  }

 private:
  std::bitset<kBookmarkFieldCount> bits_;
};

// What the store tells its observers after each change, once the change is in its list and
// the save has been tried.
struct BookmarkChange {
  enum class Kind { Added, Updated, Removed };
  enum class Origin {
    Program,      // an operation of the store, called by this program
    OutsideFile,  // the file was changed by another program and read anew
  };
  struct Record {
    Kind kind = Kind::Updated;
    // Added and Updated: where the record is now. Removed: where it was, in the list as it
    // was before the change (records removed together are listed front to back).
    std::size_t position = 0;
    std::string id;
    // The members that changed; every member for Added and Removed.
    BookmarkFieldSet fields;
  };

  // The whole list was replaced (the default set, or the file read anew): there are no
  // records, and every observer shows everything again.
  bool reset = false;
  std::vector<Record> records;
  // What changed over all records; every member for a reset.
  BookmarkFieldSet fields;
  Origin origin = Origin::Program;
  // Whether the change reached the file, and why not when it did not.
  bool saved = false;
  std::string saveError;

  // Whether the change may concern a record with `id`.
  bool concerns(const std::string& id) const {
    if (reset) {
      return true;
    }
    for (const Record& record : records) {
      if (record.id == id) {
        return true;
      }
    }
    return false;
  }
  // Whether records came or went, or `shown` members of a record changed.
  bool touches(const BookmarkFieldSet& shown) const {
    if (reset) {
      return true;
    }
    for (const Record& record : records) {
      if (record.kind != Kind::Updated || record.fields.intersects(shown)) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace wrenlight
