#include "model/BookmarkCodec.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// What the writer must do with each byte of a string: copy it, escape it (the quote, the
// backslash, the slash and the control characters), or, for the bytes of multi-byte
// sequences, check first that the text is UTF-8.
enum ByteClass : std::uint8_t { kCopy, kEscape, kNonAscii };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (std::size_t c = 0; c < 256; ++c) {
    classes[c] = c >= 0x80 ? kNonAscii : c < 0x20 ? kEscape : kCopy;
  }
  classes['"'] = classes['\\'] = classes['/'] = kEscape;
  return classes;
}();

// The position of the first byte from `i` on that is not copied as it is, or the end.
// Strings are mostly plain, so eight bytes are looked at in one go: in each test below the
// lowest flagged byte is exact (a borrow only runs upwards from a flagged byte), so the
// lowest flag of all of them is the first byte that needs a look.
std::size_t skipPlain(std::string_view text, std::size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    const auto zeroByte = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      const std::uint64_t flags = (word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs) |
                                  zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\\')) |
                                  zeroByte(word ^ (kOnes * '/'));
      if (flags != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(flags) / 8);
      }
    }
  }
  while (i < text.size() && kByteClasses[static_cast<unsigned char>(text[i])] == kCopy) {
    ++i;
  }
  return i;
}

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

// Writes into a buffer that is sized ahead of each step: every step first makes room for
// the most it can write, then writes through a plain pointer, instead of paying for a call
// and a capacity check on every piece appended to a string.
class JsonWriter {
 public:
  JsonWriter(JsonLayout layout, std::size_t expectedBytes) : pretty_(layout == JsonLayout::Pretty) {
    out_.resize(expectedBytes);
  }

  std::string take() {
    out_.resize(size_);
    return std::move(out_);
  }
  bool failed() const { return failed_; }

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }

  // Starts the next element of an array.
  void element() {
    room(0);
    separate();
  }

  // `quoted` is the key as written, with its quotes and the colon: "\"id\":". Our own
  // keys need no escaping.
  void key(std::string_view quoted) {
    room(quoted.size() + 1);
    separate();
    put(quoted);
    if (pretty_) {
      put(' ');
    }
  }

  void string(std::string_view text) {
    // An escape takes at most six bytes ("\u001f") for one, the replacement character three.
    room(2 + 6 * text.size());
    char* p = cursor();
    *p++ = '"';
    const auto copyRun = [&](std::size_t from, std::size_t to) {
      std::memcpy(p, text.data() + from, to - from);
      p += to - from;
    };
    // Checked once per string and only when a byte needs it: most text is plain ASCII.
    enum { kUnchecked, kValid, kInvalid } utf8 = kUnchecked;
    std::size_t runStart = 0;
    for (std::size_t i = skipPlain(text, 0); i < text.size(); i = skipPlain(text, i)) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (kByteClasses[c] == kNonAscii) {
        if (utf8 == kUnchecked) {
          utf8 = simdjson::validate_utf8(text.data(), text.size()) ? kValid : kInvalid;
        }
        if (utf8 == kValid) {
          ++i;
          continue;
        }
        if (std::size_t length = validSequenceLength(text, i)) {
          i += length;
          continue;
        }
        // Text in memory should always be UTF-8; if a stray byte got in, write the
        // replacement character so that the file stays readable and nothing else is lost.
        copyRun(runStart, i);
        std::memcpy(p, "\xEF\xBF\xBD", 3);
        p += 3;
        runStart = ++i;
        continue;
      }
      copyRun(runStart, i);
      *p++ = '\\';
      switch (c) {
        case '"':
        case '\\':
        case '/':
          *p++ = static_cast<char>(c);
          break;
        case '\b':
          *p++ = 'b';
          break;
        case '\f':
          *p++ = 'f';
          break;
        case '\n':
          *p++ = 'n';
          break;
        case '\r':
          *p++ = 'r';
          break;
        case '\t':
          *p++ = 't';
          break;
        default:
          std::memcpy(p, "u00", 3);
          p[3] = kHexDigits[c >> 4];
          p[4] = kHexDigits[c & 0xF];
          p += 5;
          break;
      }
      runStart = ++i;
    }
    copyRun(runStart, text.size());
    *p++ = '"';
    size_ = static_cast<std::size_t>(p - out_.data());
  }

  void boolean(bool value) {
    room(5);
    put(value ? std::string_view("true") : std::string_view("false"));
  }

  void number(double value) {
    if (!std::isfinite(value)) {
      failed_ = true;
      return;
    }
    constexpr std::size_t kLongest = 32;  // "-1.2345678901234567e-308" and then some
    room(kLongest);
    char* const start = cursor();
    // The shortest text that reads back as the same double.
    char* end = std::to_chars(start, start + kLongest, value).ptr;
    // Written without a fraction or an exponent, a number is read back as a 64-bit integer,
    // and one outside that range is refused, which would make the whole file unreadable.
    // Such magnitudes go out in exponent form, which is read as a double.
    if ((value >= 0x1p64 || value < -0x1p63) &&
        std::string_view(start, static_cast<std::size_t>(end - start)).find_first_of(".e") ==
            std::string_view::npos) {
      end = std::to_chars(start, start + kLongest, value, std::chars_format::scientific).ptr;
    }
    size_ = static_cast<std::size_t>(end - out_.data());
  }

 private:
  // Makes sure that `bytes`, plus a separator and a line break, fit after what is written.
  void room(std::size_t bytes) {
    const std::size_t needed = bytes + 2 + (pretty_ ? 2 * depth_ : 0);
    if (out_.size() - size_ < needed) {
      out_.resize(std::max(2 * out_.size(), size_ + needed));
    }
  }

  char* cursor() { return out_.data() + size_; }
  void put(char c) { out_[size_++] = c; }
  void put(std::string_view text) {
    std::memcpy(cursor(), text.data(), text.size());
    size_ += text.size();
  }

  void open(char bracket) {
    room(1);
    put(bracket);
    ++depth_;
    first_ = true;
  }

  void close(char bracket) {
    --depth_;
    room(1);
    if (!first_) {
      newline();
    }
    first_ = false;
    put(bracket);
  }

  void separate() {
    if (!first_) {
      put(',');
    }
    first_ = false;
    newline();
  }

  void newline() {
    if (pretty_) {
      put('\n');
      std::memset(cursor(), ' ', 2 * depth_);
      size_ += 2 * depth_;
    }
  }

  std::string out_;  // sized ahead; only the first size_ bytes are written
  std::size_t size_ = 0;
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
  w.key("\"id\":");
  w.string(b.id);
  w.key("\"title\":");
  w.string(b.title);
  w.key("\"url\":");
  w.string(b.url);
  w.key("\"isPinned\":");
  w.boolean(b.isPinned);
  w.key("\"isAddedToMenuBar\":");
  w.boolean(b.isAddedToMenuBar);
  optionalString("\"iconURL\":", b.iconURL);
  w.key("\"createdAt\":");
  w.number(b.createdAt);
  optionalNumber("\"preferredWidth\":", b.preferredWidth);
  optionalNumber("\"preferredHeight\":", b.preferredHeight);
  w.key("\"shouldReloadOnOpen\":");
  w.boolean(b.shouldReloadOnOpen);
  w.key("\"isAlwaysOnTop\":");
  w.boolean(b.isAlwaysOnTop);
  w.key("\"prefersDetached\":");
  w.boolean(b.prefersDetached);
  w.key("\"openInSystemBrowser\":");
  w.boolean(b.openInSystemBrowser);
  optionalString("\"userAgent\":", b.userAgent);
  optionalString("\"customEmoji\":", b.customEmoji);
  optionalString("\"sfSymbolName\":", b.sfSymbolName);
  optionalNumber("\"menubarIconSize\":", b.menubarIconSize);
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
  JsonWriter w(layout, 32 + collection.bookmarks.size() * 400);
  w.beginObject();
  w.key("\"bookmarks\":");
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
