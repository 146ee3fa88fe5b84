/*
 * Turns page addresses into sites, and remembered answers into JSON and back. siteOfPage takes the
 * scheme and host from the URL parser but reads the port from the address text, through
 * authorityOf and portOf. decodeSitePermissions gives up on the whole document at the first bad
 * entry, while encodeSitePermissions builds its text by hand. Both take the answer keys from
 * permissionKindKey but spell out the other names and the "allow" and "deny" values themselves, so
 * a change of format has to be made in both.
 */
#include "model/SitePermissions.h"

#include <simdjson.h>

#include <charconv>
#include <cstdio>

#include "model/Text.h"
#include "model/Translation.h"
#include "model/Url.h"

namespace wrenlight {
namespace {

// The authority of an absolute address with one ("//" after the scheme), without the user's
// name and password.
std::optional<std::string_view> authorityOf(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") {
    return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    rest = rest.substr(at + 1);
  }
  return rest;
}

// The port an authority names after its host; none when it names none, zero when what it
// names is no port.
std::optional<std::uint32_t> portOf(std::string_view authority) {
  // An IPv6 address holds colons of its own, inside its brackets.
  const std::size_t hostEnd = authority.starts_with('[') ? authority.find(']') : 0;
  if (hostEnd == std::string_view::npos) {
    return 0;
  }
  // In "[::1]:8443" the closing bracket is at 4, so the search starts there and finds the colon at
  // 5 instead of the one at 1.
  const std::size_t colon = authority.find(':', hostEnd);
  // A colon with nothing after it, as in "chat.example:", counts as naming no port.
  if (colon == std::string_view::npos || colon + 1 == authority.size()) {
    return std::nullopt;
  }
  const std::string_view digits = authority.substr(colon + 1);
  std::uint32_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The whole rest must be a number in range: "80a" stops before the end, "-1" does not parse as
  // unsigned, and "70000" is too large. All of them give zero, as does a literal "0".
  if (error != std::errc() || end != digits.data() + digits.size() || port > 65535) {
    return 0;
  }
  return port;
}

// JSON text of a string of ours: the file holds only schemes and host names, but a host is
// written safely whatever it holds.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, the bytes of a non-ASCII character are negative and would pass for
    // control characters below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

Error rejected(std::string why) {
  return Error{0, "not a valid site permissions document: " + std::move(why)};
}

}  // namespace

std::uint16_t Site::defaultPort(std::string_view scheme) {
  // Zero means the scheme has no default port here.
  return scheme == "https" ? 443 : scheme == "http" ? 80 : 0;
}

std::string Site::shownName() const {
  return hasDefaultPort() ? host : host + ":" + std::to_string(port);
}

std::optional<Site> siteOfPage(std::string_view url) {
  const std::optional<ParsedURL> parsed = parseURL(url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || parsed->host.empty()) {
    return std::nullopt;
  }
  const std::optional<std::string_view> authority = authorityOf(url);
  if (!authority) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> port = portOf(*authority);
  // A port that is zero or malformed makes the address no site at all, rather than falling back to
  // the scheme's default.
  if (port && *port == 0) {
    return std::nullopt;
  }
  Site site;
  site.scheme = parsed->scheme;
  site.host = lowercased(parsed->host);
  site.port = port ? static_cast<std::uint16_t>(*port) : Site::defaultPort(site.scheme);
  return site;
}

std::string_view permissionKindKey(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications:
      return "notifications";
    case PermissionKind::Camera:
      return "camera";
    case PermissionKind::Microphone:
      return "microphone";
    case PermissionKind::Location:
      return "location";
  }
  return {};
}

std::string_view permissionKindTitle(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications:
      return trNoop("Notifications");
    case PermissionKind::Camera:
      return trNoop("Camera");
    case PermissionKind::Microphone:
      return trNoop("Microphone");
    case PermissionKind::Location:
      return trNoop("Location");
  }
  return {};
}

Result<std::vector<SitePermissions>> decodeSitePermissions(std::string_view json) {
  // Reusing one parser per thread saves its buffers between calls. The parsed elements and string
  // views point into the parser and last only until its next parse, so what is returned is copied
  // into strings.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (auto error = parser.parse(json.data(), json.size()).get(root)) {
    return rejected(std::string("not JSON: ") + simdjson::error_message(error));
  }
  simdjson::dom::array list;
  // The get calls return an error code that is nonzero on failure, so a true condition means
  // failure. A root that is no object ends up here too.
  if (root["sites"].get_array().get(list)) {
    return rejected("no \"sites\" list");
  }
  std::vector<SitePermissions> sites;
  for (simdjson::dom::element entry : list) {
    simdjson::dom::object record;
    std::string_view scheme;
    std::string_view host;
    std::uint64_t port = 0;
    if (entry.get_object().get(record) || record["scheme"].get_string().get(scheme) ||
        record["host"].get_string().get(host) || record["port"].get_uint64().get(port)) {
      return rejected("a site without its scheme, host and port");
    }
    // Port zero is refused here as in siteOfPage, and the upper limit makes the narrowing cast
    // below exact.
    if ((scheme != "http" && scheme != "https") || host.empty() || port == 0 || port > 65535) {
      return rejected("a site that is no web site");
    }
    // siteOfPage lower-cases hosts, so an entry written as "Chat.Example" must be lower-cased too
    // or it would never match a page.
    SitePermissions site{{std::string(scheme), lowercased(host), static_cast<std::uint16_t>(port)},
                         {}};
    // Going through the known kinds, not the record's fields, puts the answers in the order
    // SitePermissions promises and ignores unknown keys.
    for (const PermissionKind kind : kPermissionKinds) {
      std::string_view answer;
      const auto found = record[permissionKindKey(kind)];
      // Only a missing key means there is no answer; a key with null or a number as its value
      // fails the string check below and rejects the document.
      if (found.error() == simdjson::NO_SUCH_FIELD) {
        continue;
      }
      if (found.get_string().get(answer) || (answer != "allow" && answer != "deny")) {
        return rejected("an answer that is neither \"allow\" nor \"deny\"");
      }
      site.answers.push_back({kind, answer == "allow"});
    }
    sites.push_back(std::move(site));
  }
  return sites;
}

std::string encodeSitePermissions(const std::vector<SitePermissions>& sites) {
  std::string out = "{\"sites\":[";
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const SitePermissions& entry = sites[i];
    // The comma goes before every record but the first, so an empty list gives {"sites":[]}.
    out += i ? ",{" : "{";
    out += "\"scheme\":";
    appendQuoted(out, entry.site.scheme);
    out += ",\"host\":";
    appendQuoted(out, entry.site.host);
    out += ",\"port\":" + std::to_string(entry.site.port);
    // Only kinds with an answer are written, which decoding reads back as not asked for the rest.
    // A denied camera adds ,"camera":"deny" after the port.
    for (const PermissionAnswer& answer : entry.answers) {
      out += ',';
      appendQuoted(out, permissionKindKey(answer.kind));
      out += answer.allowed ? ":\"allow\"" : ":\"deny\"";
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace wrenlight
