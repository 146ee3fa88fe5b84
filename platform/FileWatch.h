#pragma once

namespace wrenlight::platform {

// A file the program keeps an eye on, for changes other programs make to it: a sync tool
// renaming a new copy over it, an editor saving it, someone deleting it. Destroying the
// watch stops it; its callback never runs after that.
//
// The callback runs on the main loop once the file at the watched path has changed on disk
// in any way: written (once the writer is done), replaced by a rename, deleted, or created
// where there was none. Changes close together may arrive as one call, but the last change
// always leads to a call that comes after it. When the path is a symbolic link, changes to
// the file it leads to count, and so does the link being replaced or pointed elsewhere.
// Only that file counts: others in the same folder are not reported.
class FileWatch {
 public:
  virtual ~FileWatch() = default;
};

}  // namespace wrenlight::platform
