#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Result.h"

namespace wrenlight {

// What a page may ask the user to let it do.
enum class PermissionKind { Notifications, Camera, Microphone, Location };

inline constexpr PermissionKind kPermissionKinds[] = {
    PermissionKind::Notifications, PermissionKind::Camera, PermissionKind::Microphone,
    PermissionKind::Location};

// The site an answer is remembered for: a page's scheme, host and port, as browsers tell
// origins apart. The port is always the one used, the scheme's default included, so that
// "https://chat.example" and "https://chat.example:443" are one site.
struct Site {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower-cased
  std::uint16_t port = 0;

  friend auto operator<=>(const Site&, const Site&) = default;
  friend bool operator==(const Site&, const Site&) = default;

  // The port http or https uses when an address names none.
  static std::uint16_t defaultPort(std::string_view scheme);
  // Whether the port is the scheme's default one.
  bool hasDefaultPort() const { return port == defaultPort(scheme); }
  // "chat.example", or "chat.example:8443" for another port than the scheme's: how the user
  // knows the site.
  std::string shownName() const;
};

// The site of a page's address; none for anything but an http(s) address with a host (the
// blank page, local files), which never gets a permission.
std::optional<Site> siteOfPage(std::string_view url);

// One remembered answer.
struct PermissionAnswer {
  PermissionKind kind = PermissionKind::Notifications;
  bool allowed = false;
  friend bool operator==(const PermissionAnswer&, const PermissionAnswer&) = default;
};

// Everything remembered about one site, its answers in the order of kPermissionKinds.
struct SitePermissions {
  Site site;
  std::vector<PermissionAnswer> answers;
  friend bool operator==(const SitePermissions&, const SitePermissions&) = default;
};

// The name a kind has in the permissions file and the settings window.
std::string_view permissionKindKey(PermissionKind kind);
std::string_view permissionKindTitle(PermissionKind kind);

// The permissions file: {"sites":[{"scheme":"https","host":"chat.example","port":443,
// "notifications":"allow","camera":"deny"}]}, one object per site, kinds without an answer
// left out. Reading is all or nothing, as for the bookmarks file.
Result<std::vector<SitePermissions>> decodeSitePermissions(std::string_view json);
std::string encodeSitePermissions(const std::vector<SitePermissions>& sites);

}  // namespace wrenlight
