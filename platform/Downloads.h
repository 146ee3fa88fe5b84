#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/FileSystem.h"

// What a download from a page does, apart from the engine and the dialogs that carry it out:
// whether it may happen at all, the name it is offered under, the temporary name it is
// written to and how it takes its place once complete.
namespace wrenlight::platform {

// The name offered when the page's suggestion leaves nothing usable.
inline constexpr std::string_view kFallbackDownloadName = "download";
// The longest offered name, in bytes. File systems take 255; the rest is room for the
// temporary name made from it.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// `suggested` (the page's or the engine's name for the file) made safe to offer in the
// save dialog: one name with no folder in it (separators become "_"), no leading dots or
// spaces (a page cannot offer a hidden file), no control or text-direction characters
// (which can disguise an extension), valid UTF-8, at most kMaxDownloadNameBytes long with
// its extension kept, and kFallbackDownloadName when nothing is left.
std::string sanitizedDownloadName(std::string_view suggested);

// What marks a file in the download folder as a download still under way.
inline constexpr std::string_view kTemporaryDownloadMarker = ".wrenlight-download-";
// The longest temporary name, in bytes: 255 less room the engine may need for a working
// file of its own beside it.
inline constexpr std::size_t kMaxTemporaryNameBytes = 232;

// The hidden name a download to `finalName` is written under until it is complete:
// "." + finalName + kTemporaryDownloadMarker + token, with finalName shortened (on a
// character boundary) when the whole would be longer than kMaxTemporaryNameBytes.
std::string temporaryDownloadName(std::string_view finalName, std::string_view token);

// A temporary path beside `destination` that no file has yet, trying up to `attempts`
// tokens from `nextToken`; none when every one was taken.
std::optional<std::filesystem::path> chooseTemporaryDownloadPath(
    FileSystem& fileSystem, const std::filesystem::path& destination,
    const std::function<std::string()>& nextToken, int attempts = 16);

// Moves the complete download at `temporary` to `destination`: flushed to disk, then
// renamed. A file already at `destination` is replaced only when `replaceConfirmed` (the
// user agreed to it in the save dialog); one that appeared since the dialog stays and the
// download fails. On failure the temporary file is removed and the error names the
// destination.
Result<void> finishDownload(FileSystem& fileSystem, const std::filesystem::path& temporary,
                            const std::filesystem::path& destination, bool replaceConfirmed);

// What is known when a page starts a download.
struct DownloadStart {
  // The navigation that led to it came from a click (or key press) in the page.
  bool startedByClick = false;
  // Another download is waiting for the user to choose where it goes.
  bool anotherAwaitingAnswer = false;
};

enum class DownloadDecision {
  Ask,                // show the save dialog
  RefuseNotClicked,   // a page may not download by itself
  RefuseWhileAsking,  // one click, one dialog
};

DownloadDecision decideDownload(const DownloadStart& start);
// Why a download was refused, for the log; empty for Ask.
std::string_view refusalReason(DownloadDecision decision);

// Remembers which addresses of one web view a click asked for, so that a download can be
// traced back to the navigation that started it. The engine reports every navigation of
// the view's frames before the response that becomes a download, and a download's address
// is the one of that navigation (of its last redirect, which the engine reports with the
// click of the first).
class DownloadClicks {
 public:
  // How many clicked addresses are remembered; older ones are forgotten.
  static constexpr std::size_t kCapacity = 32;

  // A navigation to `uri` in one of the view's frames. `newWindow`: the page asked for a new
  // window, which this program never opens: the address is loaded in the view itself next,
  // as a navigation of its own without the click.
  void noteNavigation(std::string_view uri, bool userGesture, bool newWindow);
  // Whether a click asked for `uri` (and, if so, forgets it: one click, one download).
  bool takeClick(std::string_view uri);

 private:
  void forget(std::string_view uri);

  std::deque<std::string> clicked_;  // most recent last
  // The address of a new window just asked for with a click, until the view loads it.
  std::optional<std::string> pendingNewWindow_;
};

}  // namespace wrenlight::platform
