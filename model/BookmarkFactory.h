#pragma once

#include <string>

#include "model/Bookmark.h"

namespace wrenlight {

// Makes new records. Identity and time come from here so that tests can fix them.
class BookmarkFactory {
 public:
  virtual ~BookmarkFactory() = default;

  // A fresh identity: a random UUID, upper-case, 8-4-4-4-12 hexadecimal digits.
  virtual std::string newId() = 0;
  // The current time in seconds since 2001-01-01 00:00:00 UTC.
  virtual double now() = 0;

  // A record with the values every new bookmark starts with: fresh id, created now,
  // kept above other windows, every other flag off and every optional field absent.
  Bookmark make(std::string title, std::string url);
};

class SystemBookmarkFactory final : public BookmarkFactory {
 public:
  std::string newId() override;
  double now() override;
};

}  // namespace wrenlight
