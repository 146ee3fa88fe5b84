#include "model/BookmarkCodec.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace wrenlight {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Fields that every record must carry, as bits, so one mask tells which are missing.
enum RequiredField : std::uint32_t {
  kId = 1u << 0,
  kTitle = 1u << 1,
  kUrl = 1u << 2,
  kIsPinned = 1u << 3,
  kIsAddedToMenuBar = 1u << 4,
  kCreatedAt = 1u << 5,
  kShouldReloadOnOpen = 1u << 6,
  kIsAlwaysOnTop = 1u << 7,
  kPrefersDetached = 1u << 8,
  kOpenInSystemBrowser = 1u << 9,
  kAllRequired = (1u << 10) - 1,
};

constexpr std::string_view kRequiredNames[] = {"id",
                                               "title",
                                               "url",
                                               "isPinned",
                                               "isAddedToMenuBar",
                                               "createdAt",
                                               "shouldReloadOnOpen",
                                               "isAlwaysOnTop",
                                               "prefersDetached",
                                               "openInSystemBrowser"};

const char* typeName(element_type type) {
  switch (type) {
    case element_type::ARRAY:
      return "an array";
    case element_type::OBJECT:
      return "an object";
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      return "a number";
    case element_type::STRING:
      return "a string";
    case element_type::BOOL:
      return "a boolean";
    case element_type::NULL_VALUE:
      return "null";
  }
  return "a value";
}

bool isNumber(element_type type) {
  return type == element_type::INT64 || type == element_type::UINT64 ||
         type == element_type::DOUBLE;
}

double numberValue(const element& value) {
  switch (value.type()) {
    case element_type::INT64:
      return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(value.get_uint64().value_unsafe());
    default:
      return value.get_double().value_unsafe();
  }
}

class RecordReader {
 public:
  RecordReader(std::size_t index, std::string& error) : index_(index), error_(error) {}

  bool read(const element& value, Bookmark& out) {
    if (value.type() != element_type::OBJECT) {
      return fail("", std::string("expected an object, found ") + typeName(value.type()));
    }
    std::uint32_t seen = 0;
    // Named, not iterated in place: value_unsafe() on the temporary result returns a
    // reference into it, which a range-for would keep using after the temporary is gone.
    const simdjson::dom::object fields = value.get_object().value_unsafe();
    for (auto field : fields) {
      if (!readField(field.key, field.value, out, seen)) {
        return false;
      }
    }
    if (seen != kAllRequired) {
      for (std::size_t bit = 0; bit < std::size(kRequiredNames); ++bit) {
        if ((seen & (1u << bit)) == 0) {
          return fail(kRequiredNames[bit], "required key is missing");
        }
      }
    }
    return true;
  }

 private:
  bool readField(std::string_view key, const element& value, Bookmark& out, std::uint32_t& seen) {
    // Dispatch on the length first: it tells most keys apart without a comparison.
    switch (key.size()) {
      case 2:
        if (key == "id")
          return requiredString(key, value, out.id, seen, kId);
        break;
      case 3:
        if (key == "url")
          return requiredString(key, value, out.url, seen, kUrl);
        break;
      case 5:
        if (key == "title")
          return requiredString(key, value, out.title, seen, kTitle);
        break;
      case 7:
        if (key == "iconURL")
          return optionalString(key, value, out.iconURL);
        break;
      case 8:
        if (key == "isPinned")
          return requiredBool(key, value, out.isPinned, seen, kIsPinned);
        break;
      case 9:
        if (key == "createdAt")
          return requiredNumber(key, value, out.createdAt, seen, kCreatedAt);
        if (key == "userAgent")
          return optionalString(key, value, out.userAgent);
        break;
      case 11:
        if (key == "customEmoji")
          return optionalString(key, value, out.customEmoji);
        break;
      case 12:
        if (key == "sfSymbolName")
          return optionalString(key, value, out.sfSymbolName);
        break;
      case 13:
        if (key == "isAlwaysOnTop") {
          return requiredBool(key, value, out.isAlwaysOnTop, seen, kIsAlwaysOnTop);
        }
        break;
      case 14:
        if (key == "preferredWidth")
          return optionalNumber(key, value, out.preferredWidth);
        break;
      case 15:
        if (key == "preferredHeight")
          return optionalNumber(key, value, out.preferredHeight);
        if (key == "prefersDetached") {
          return requiredBool(key, value, out.prefersDetached, seen, kPrefersDetached);
        }
        if (key == "menubarIconSize")
          return optionalNumber(key, value, out.menubarIconSize);
        break;
      case 16:
        if (key == "isAddedToMenuBar") {
          return requiredBool(key, value, out.isAddedToMenuBar, seen, kIsAddedToMenuBar);
        }
        break;
      case 18:
        if (key == "shouldReloadOnOpen") {
          return requiredBool(key, value, out.shouldReloadOnOpen, seen, kShouldReloadOnOpen);
        }
        break;
      case 19:
        if (key == "openInSystemBrowser") {
          return requiredBool(key, value, out.openInSystemBrowser, seen, kOpenInSystemBrowser);
        }
        break;
      default:
        break;
    }
    return true;  // Keys the format does not define are ignored.
  }

  bool requiredString(std::string_view key, const element& value, std::string& out,
                      std::uint32_t& seen, std::uint32_t bit) {
    if (value.type() != element_type::STRING) {
      return wrongType(key, "a string", value);
    }
    out.assign(value.get_string().value_unsafe());
    seen |= bit;
    return true;
  }

  bool requiredBool(std::string_view key, const element& value, bool& out, std::uint32_t& seen,
                    std::uint32_t bit) {
    if (value.type() != element_type::BOOL) {
      return wrongType(key, "a boolean", value);
    }
    out = value.get_bool().value_unsafe();
    seen |= bit;
    return true;
  }

  bool requiredNumber(std::string_view key, const element& value, double& out, std::uint32_t& seen,
                      std::uint32_t bit) {
    if (!isNumber(value.type())) {
      return wrongType(key, "a number", value);
    }
    out = numberValue(value);
    seen |= bit;
    return true;
  }

  bool optionalString(std::string_view key, const element& value, std::optional<std::string>& out) {
    if (value.type() == element_type::NULL_VALUE) {
      out.reset();
      return true;
    }
    if (value.type() != element_type::STRING) {
      return wrongType(key, "a string or null", value);
    }
    out.emplace(value.get_string().value_unsafe());
    return true;
  }

  bool optionalNumber(std::string_view key, const element& value, std::optional<double>& out) {
    if (value.type() == element_type::NULL_VALUE) {
      out.reset();
      return true;
    }
    if (!isNumber(value.type())) {
      return wrongType(key, "a number or null", value);
    }
    out = numberValue(value);
    return true;
  }

  bool wrongType(std::string_view key, const char* expected, const element& value) {
    return fail(key, std::string("expected ") + expected + ", found " + typeName(value.type()));
  }

  bool fail(std::string_view key, const std::string& reason) {
    error_ = "bookmarks[" + std::to_string(index_) + "]";
    if (!key.empty()) {
      error_ += ".";
      error_ += key;
    }
    error_ += ": ";
    error_ += reason;
    return false;
  }

  std::size_t index_;
  std::string& error_;
};

// ---- writing ----

constexpr char kHexDigits[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not valid.
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t minimum;
  std::uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

class JsonWriter {
 public:
  explicit JsonWriter(JsonLayout layout) : pretty_(layout == JsonLayout::Pretty) {}

  std::string take() { return std::move(out_); }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  bool failed() const { return failed_; }

  void beginObject() {
    out_ += '{';
    ++depth_;
    first_ = true;
  }
  void endObject() { close('}'); }
  void beginArray() {
    out_ += '[';
    ++depth_;
    first_ = true;
  }
  void endArray() { close(']'); }

  // Starts the next element of an array.
  void element() { separate(); }

  void key(std::string_view name) {
    separate();
    out_ += '"';
    out_ += name;  // Our own keys need no escaping.
    out_ += pretty_ ? "\": " : "\":";
  }

  void string(std::string_view text) {
    out_ += '"';
    const bool validUtf8 = simdjson::validate_utf8(text.data(), text.size());
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size();) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x80 && !validUtf8) {
        if (std::size_t length = validSequenceLength(text, i)) {
          i += length;
          continue;
        }
        // Text in memory should always be UTF-8; if a stray byte got in, write the
        // replacement character so that the file stays readable and nothing else is lost.
        out_.append(text, runStart, i - runStart);
        out_ += "\xEF\xBF\xBD";
        runStart = ++i;
        continue;
      }
      if (c >= 0x20 && c != '"' && c != '\\' && c != '/') {
        ++i;
        continue;
      }
      out_.append(text, runStart, i - runStart);
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '/':
          out_ += "\\/";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          out_ += "\\u00";
          out_ += kHexDigits[c >> 4];
          out_ += kHexDigits[c & 0xF];
          break;
      }
      runStart = ++i;
    }
    out_.append(text, runStart, text.size() - runStart);
    out_ += '"';
  }

  void boolean(bool value) { out_ += value ? "true" : "false"; }

  void number(double value) {
    if (!std::isfinite(value)) {
      failed_ = true;
      return;
    }
    // The shortest text that reads back as the same double.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Written without a fraction or an exponent, a number is read back as a 64-bit integer,
    // and one outside that range is refused, which would make the whole file unreadable.
    // Such magnitudes go out in exponent form, which is read as a double.
    if ((value >= 0x1p64 || value < -0x1p63) &&
        std::string_view(buffer, end).find_first_of(".e") == std::string_view::npos) {
      end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    }
    out_.append(buffer, end);
  }

 private:
  void separate() {
    if (!first_) {
      out_ += ',';
    }
    first_ = false;
    newline();
  }

  void close(char bracket) {
    --depth_;
    if (!first_) {
      newline();
    }
    first_ = false;
    out_ += bracket;
  }

  void newline() {
    if (pretty_) {
      out_ += '\n';
      out_.append(2 * depth_, ' ');
    }
  }

  std::string out_;
  bool pretty_;
  bool first_ = true;
  bool failed_ = false;
  std::size_t depth_ = 0;
};

void writeRecord(JsonWriter& w, const Bookmark& b) {
  const auto optionalString = [&](std::string_view key, const std::optional<std::string>& v) {
    if (v) {
      w.key(key);
      w.string(*v);
    }
  };
  const auto optionalNumber = [&](std::string_view key, const std::optional<double>& v) {
    if (v) {
      w.key(key);
      w.number(*v);
    }
  };
  w.beginObject();
  w.key("id");
  w.string(b.id);
  w.key("title");
  w.string(b.title);
  w.key("url");
  w.string(b.url);
  w.key("isPinned");
  w.boolean(b.isPinned);
  w.key("isAddedToMenuBar");
  w.boolean(b.isAddedToMenuBar);
  optionalString("iconURL", b.iconURL);
  w.key("createdAt");
  w.number(b.createdAt);
  optionalNumber("preferredWidth", b.preferredWidth);
  optionalNumber("preferredHeight", b.preferredHeight);
  w.key("shouldReloadOnOpen");
  w.boolean(b.shouldReloadOnOpen);
  w.key("isAlwaysOnTop");
  w.boolean(b.isAlwaysOnTop);
  w.key("prefersDetached");
  w.boolean(b.prefersDetached);
  w.key("openInSystemBrowser");
  w.boolean(b.openInSystemBrowser);
  optionalString("userAgent", b.userAgent);
  optionalString("customEmoji", b.customEmoji);
  optionalString("sfSymbolName", b.sfSymbolName);
  optionalNumber("menubarIconSize", b.menubarIconSize);
  w.endObject();
}

}  // namespace

DecodeResult decodeBookmarks(std::string_view json) {
  // One parser per thread keeps its buffers between reads, as the store reads on one thread.
  thread_local simdjson::dom::parser parser;
  DecodeResult result;
  element root;
  if (auto error = parser.parse(json.data(), json.size()).get(root)) {
    result.error = std::string("not a valid JSON document: ") + simdjson::error_message(error);
    return result;
  }
  if (root.type() != element_type::OBJECT) {
    result.error = std::string("the document must be an object, found ") + typeName(root.type());
    return result;
  }
  element list;
  if (root.get_object().value_unsafe().at_key("bookmarks").get(list)) {
    result.error = "the document has no \"bookmarks\" key";
    return result;
  }
  if (list.type() != element_type::ARRAY) {
    result.error = std::string("\"bookmarks\" must be an array, found ") + typeName(list.type());
    return result;
  }
  auto array = list.get_array().value_unsafe();
  BookmarkCollection collection;
  collection.bookmarks.reserve(array.size());
  std::size_t index = 0;
  for (element value : array) {
    Bookmark& bookmark = collection.bookmarks.emplace_back();
    if (!RecordReader(index, result.error).read(value, bookmark)) {
      return result;
    }
    ++index;
  }
  result.collection = std::move(collection);
  return result;
}

std::optional<std::string> encodeBookmarks(const BookmarkCollection& collection,
                                           JsonLayout layout) {
  JsonWriter w(layout);
  w.reserve(32 + collection.bookmarks.size() * 400);
  w.beginObject();
  w.key("bookmarks");
  w.beginArray();
  for (const Bookmark& bookmark : collection.bookmarks) {
    w.element();
    writeRecord(w, bookmark);
  }
  w.endArray();
  w.endObject();
  if (w.failed()) {
    return std::nullopt;
  }
  return w.take();
}

}  // namespace wrenlight
