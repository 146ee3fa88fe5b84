#include "platform/Downloads.h"

#include <algorithm>
#include <utility>

namespace wrenlight::platform {
namespace {

namespace fs = std::filesystem;

// The code point at the start of `text` and its length in bytes; a byte that does not
// begin a valid, shortest-form sequence reads as one byte of kInvalid.
constexpr char32_t kInvalid = 0xFFFFFFFF;

std::pair<char32_t, std::size_t> decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return {kInvalid, 1};
  }
  if (text.size() < length) {
    return {kInvalid, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return {kInvalid, 1};
    }
    point = (point << 6) | (byte(i) & 0x3F);
  }
  if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return {kInvalid, 1};
  }
  return {point, length};
}

// Characters that change how the rest of a name reads without showing themselves: the
// controls, and the invisible marks and overrides of text direction (which can make
// "report\u202Efdp.exe" read as "reportexe.pdf").
bool isHidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// The length of the longest start of `text` that is at most `limit` bytes and ends on a
// character boundary (the text is valid UTF-8).
std::size_t boundaryBefore(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text.size();
  }
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return end;
}

// The extension worth keeping when a name is shortened: a short last part after a dot that
// is not the first character.
std::size_t extensionStart(std::string_view name) {
  const auto dot = name.rfind('.');
  constexpr std::size_t kLongestExtension = 16;
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kLongestExtension ||
      name.find(' ', dot) != std::string_view::npos) {
    return name.size();
  }
  return dot;
}

}  // namespace

std::string sanitizedDownloadName(std::string_view suggested) {
  std::string name;
  name.reserve(suggested.size());
  for (std::size_t i = 0; i < suggested.size();) {
    const auto [point, length] = decode(suggested.substr(i));
    if (point == kInvalid) {
      name += '_';
    } else if (point == '/' || point == '\\') {
      // Only the name is the page's to suggest, never a folder.
      name += '_';
    } else if (point == '\t' || point == '\n' || point == '\r') {
      name += ' ';
    } else if (!isHidden(point)) {
      name.append(suggested.substr(i, length));
    }
    i += length;
  }

  // A page cannot offer a hidden file, or a name that is only dots ("." and "..").
  const auto first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  const auto last = name.find_last_not_of(' ');
  name.erase(last == std::string::npos ? 0 : last + 1);

  if (name.size() > kMaxDownloadNameBytes) {
    const std::size_t dot = extensionStart(name);
    const std::string extension = name.substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, dot);
    const std::size_t room =
        kMaxDownloadNameBytes - std::min(extension.size(), kMaxDownloadNameBytes);
    std::string shortened(stem.substr(0, boundaryBefore(stem, room)));
    const auto end = shortened.find_last_not_of(' ');
    shortened.erase(end == std::string::npos ? 0 : end + 1);
    name = shortened + extension;
  }
  return name.empty() ? std::string(kFallbackDownloadName) : name;
}

std::string temporaryDownloadName(std::string_view finalName, std::string_view token) {
  const std::size_t fixed = 1 + kTemporaryDownloadMarker.size() + token.size();
  const std::size_t room = kMaxTemporaryNameBytes > fixed ? kMaxTemporaryNameBytes - fixed : 0;
  std::string name = ".";
  name += finalName.substr(0, boundaryBefore(finalName, room));
  name += kTemporaryDownloadMarker;
  name += token;
  return name;
}

std::optional<fs::path> chooseTemporaryDownloadPath(FileSystem& fileSystem,
                                                    const fs::path& destination,
                                                    const std::function<std::string()>& nextToken,
                                                    int attempts) {
  const fs::path folder = destination.parent_path();
  const std::string finalName = destination.filename().string();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    fs::path candidate = folder / temporaryDownloadName(finalName, nextToken());
    if (!fileSystem.exists(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

Result<void> finishDownload(FileSystem& fileSystem, const fs::path& temporary,
                            const fs::path& destination, bool replaceConfirmed) {
  const auto abandon = [&](const Error& error, std::string_view what) {
    (void)fileSystem.remove(temporary);
    return fileError(error.code, what, destination);
  };
  // The engine closes the file but leaves it to the system's cache; the rename is only
  // worth making once the bytes are on disk.
  if (Result<void> synced = fileSystem.syncFile(temporary); !synced.ok()) {
    return abandon(synced.error(), "write");
  }
  const Result<void> moved = replaceConfirmed
                                 ? fileSystem.rename(temporary, destination)
                                 : fileSystem.renameWithoutReplacing(temporary, destination);
  if (!moved.ok()) {
    return abandon(moved.error(), "save");
  }
  // As with any replace: the new name is only durable once the folder is on disk too; the
  // file is complete either way, so this is no failure of the download.
  (void)fileSystem.syncFolder(destination.parent_path());
  return Result<void>::success();
}

DownloadDecision decideDownload(const DownloadStart& start) {
  if (!start.startedByClick) {
    return DownloadDecision::RefuseNotClicked;
  }
  if (start.anotherAwaitingAnswer) {
    return DownloadDecision::RefuseWhileAsking;
  }
  return DownloadDecision::Ask;
}

std::string_view refusalReason(DownloadDecision decision) {
  switch (decision) {
    case DownloadDecision::RefuseNotClicked:
      return "no click started it";
    case DownloadDecision::RefuseWhileAsking:
      return "another download is waiting for its destination";
    case DownloadDecision::Ask:
      break;
  }
  return {};
}

void DownloadClicks::noteNavigation(std::string_view uri, bool userGesture, bool newWindow) {
  // The view's own load of a new window's address, right after the click asked for it.
  const bool loadsClickedNewWindow =
      !userGesture && !newWindow && pendingNewWindow_ && *pendingNewWindow_ == uri;
  pendingNewWindow_.reset();
  if (newWindow && userGesture) {
    pendingNewWindow_ = std::string(uri);
  }
  if (loadsClickedNewWindow) {
    return;
  }
  forget(uri);
  if (userGesture) {
    clicked_.emplace_back(uri);
    if (clicked_.size() > kCapacity) {
      clicked_.pop_front();
    }
  }
}

bool DownloadClicks::takeClick(std::string_view uri) {
  const auto found = std::find(clicked_.begin(), clicked_.end(), uri);
  if (found == clicked_.end()) {
    return false;
  }
  clicked_.erase(found);
  return true;
}

void DownloadClicks::forget(std::string_view uri) {
  clicked_.erase(std::remove(clicked_.begin(), clicked_.end(), uri), clicked_.end());
}

}  // namespace wrenlight::platform
