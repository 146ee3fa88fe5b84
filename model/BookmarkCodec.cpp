#include "model/BookmarkCodec.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace wrenlight {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Whether a record must carry the field's key: every key but those of optional members.
template <typename T>
constexpr bool isRequired(const BookmarkField<T>&) {
  return true;
}

template <typename T>
constexpr bool isRequired(const BookmarkField<std::optional<T>>&) {
  return false;
}

// One bit per line of kBookmarkFields, by position, so one mask tells which keys a record
// carried and which of the required ones it lacks.
using FieldMask = std::uint32_t;
static_assert(kBookmarkFieldCount <= 32, "a record's fields must fit the mask");

constexpr FieldMask kRequiredFields = [] {
  FieldMask mask = 0;
  FieldMask bit = 1;
  forEachBookmarkField([&](const auto& field) {
    if (isRequired(field)) {
      mask |= bit;
    }
    bit <<= 1;
  });
  return mask;
}();

// The keys by position in the table.
constexpr std::array<std::string_view, kBookmarkFieldCount> kFieldKeys = [] {
  std::array<std::string_view, kBookmarkFieldCount> keys;
  std::size_t i = 0;
  forEachBookmarkField([&](const auto& field) { keys[i++] = field.key; });
  return keys;
}();

constexpr std::size_t kLongestKey = [] {
  std::size_t longest = 0;
  for (std::string_view key : kFieldKeys) {
    longest = std::max(longest, key.size());
  }
  return longest;
}();

// The lengths the keys have, each once, so that a key from the file is compared only with
// the keys of its length.
struct KeyLengths {
  std::array<std::size_t, kBookmarkFieldCount> lengths{};
  std::size_t count = 0;
};

constexpr KeyLengths kKeyLengths = [] {
  KeyLengths distinct;
  for (std::string_view key : kFieldKeys) {
    const auto end = distinct.lengths.begin() + distinct.count;
    if (std::find(distinct.lengths.begin(), end, key.size()) == end) {
      distinct.lengths[distinct.count++] = key.size();
    }
  }
  return distinct;
}();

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

// Each kind of member: the JSON values it takes, as named in errors, and how one is stored.
// Storing returns false when the value is of another type. The storing functions are marked
// inline because the unrolled reader calls them from many places, and the compiler would
// otherwise keep them out of line, which costs a call for every key of every record.
const char* expectedType(const std::string&) {
  return "a string";
}

inline bool storeValue(const element& value, std::string& out) {
  if (value.type() != element_type::STRING) {
    return false;
  }
  out.assign(value.get_string().value_unsafe());
  return true;
}

const char* expectedType(bool) {
  return "a boolean";
}

inline bool storeValue(const element& value, bool& out) {
  if (value.type() != element_type::BOOL) {
    return false;
  }
  out = value.get_bool().value_unsafe();
  return true;
}

const char* expectedType(double) {
  return "a number";
}

inline bool storeValue(const element& value, double& out) {
  if (!isNumber(value.type())) {
    return false;
  }
  out = numberValue(value);
  return true;
}

// An optional member also takes null, which leaves it absent.
const char* expectedType(const std::optional<std::string>&) {
  return "a string or null";
}

const char* expectedType(const std::optional<double>&) {
  return "a number or null";
}

template <typename T>
inline bool storeValue(const element& value, std::optional<T>& out) {
  if (value.type() == element_type::NULL_VALUE) {
    out.reset();
    return true;
  }
  return storeValue(value, out ? *out : out.emplace());
}

class RecordReader {
 public:
  RecordReader(std::size_t index, std::string& error) : index_(index), error_(error) {}

  bool read(const element& value, Bookmark& out) {
    if (value.type() != element_type::OBJECT) {
      return fail("", std::string("expected an object, found ") + typeName(value.type()));
    }
    seen_ = 0;
    // Named, not iterated in place: value_unsafe() on the temporary result returns a
    // reference into it, which a range-for would keep using after the temporary is gone.
    const simdjson::dom::object fields = value.get_object().value_unsafe();
    for (auto field : fields) {
      if (!readField(field.key, field.value, out, std::make_index_sequence<kKeyLengths.count>{})) {
        return false;
      }
    }
    if (const FieldMask missing = kRequiredFields & ~seen_) {
      return fail(kFieldKeys[std::countr_zero(missing)], "required key is missing");
    }
    return true;
  }

 private:
  // Stores the value in the member that `key` names; keys the format does not define are
  // ignored. Unrolled over the table in two steps: a test of the key's length against each
  // length a key of ours has, which the compiler makes one jump as for a switch, and then
  // for that length a comparison with each key of it.
  template <std::size_t... L>
  bool readField(std::string_view key, const element& value, Bookmark& out,
                 std::index_sequence<L...>) {
    bool stored = true;
    (void)((key.size() == kKeyLengths.lengths[L] &&
            (stored = readKeyOfLength<kKeyLengths.lengths[L]>(
                 key.data(), value, out, std::make_index_sequence<kBookmarkFieldCount>{}),
             true)) ||
           ...);
    return stored;
  }

  // The lines whose key is not `Length` long drop out at compile time; the text compared
  // with each of the others has a length known at compile time too, which needs no call.
  template <std::size_t Length, std::size_t... I>
  bool readKeyOfLength(const char* key, const element& value, Bookmark& out,
                       std::index_sequence<I...>) {
    bool stored = true;
    (void)((kFieldKeys[I].size() == Length && std::memcmp(key, kFieldKeys[I].data(), Length) == 0 &&
            (stored = store<I>(value, out), true)) ||
           ...);
    return stored;
  }

  template <std::size_t I>
  bool store(const element& value, Bookmark& out) {
    constexpr const auto& field = std::get<I>(kBookmarkFields);
    auto& member = out.*field.member;
    if (!storeValue(value, member)) {
      return wrongType(field.key, expectedType(member), value);
    }
    seen_ |= FieldMask{1} << I;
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
  FieldMask seen_ = 0;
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

// The keys as the writer puts them, with their quotes and the colon ("\"id\":"), made at
// compile time, so that writing one is a single copy of a length known in advance.
struct QuotedKey {
  std::array<char, kLongestKey + 3> text{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr std::array<QuotedKey, kBookmarkFieldCount> kQuotedKeys = [] {
  std::array<QuotedKey, kBookmarkFieldCount> quoted;
  for (std::size_t i = 0; i < kBookmarkFieldCount; ++i) {
    QuotedKey& q = quoted[i];
    q.text[q.size++] = '"';
    for (char c : kFieldKeys[i]) {
      q.text[q.size++] = c;
    }
    q.text[q.size++] = '"';
    q.text[q.size++] = ':';
  }
  return quoted;
}();

void writeValue(JsonWriter& w, const std::string& value) {
  w.string(value);
}

void writeValue(JsonWriter& w, bool value) {
  w.boolean(value);
}

void writeValue(JsonWriter& w, double value) {
  w.number(value);
}

template <std::size_t I, typename T>
void writeMember(JsonWriter& w, const T& value) {
  constexpr std::string_view key = kQuotedKeys[I].view();
  w.key(key);
  writeValue(w, value);
}

// An absent optional is left out rather than written as null.
template <std::size_t I, typename T>
void writeMember(JsonWriter& w, const std::optional<T>& value) {
  if (value) {
    writeMember<I>(w, *value);
  }
}

// The members in the order of the table, each with its key known at compile time.
template <std::size_t... I>
void writeRecord(JsonWriter& w, const Bookmark& bookmark, std::index_sequence<I...>) {
  w.beginObject();
  (writeMember<I>(w, bookmark.*std::get<I>(kBookmarkFields).member), ...);
  w.endObject();
}

// Why the writer refused `bookmark`, the record at `index`: the first of its numbers that
// has no JSON text (the writer refuses nothing else).
Error unwritableRecord(std::size_t index, const Bookmark& bookmark) {
  std::string reason = "bookmarks[" + std::to_string(index) + "]";
  bool found = false;
  const auto check = [&](std::string_view key, double value) {
    if (found || std::isfinite(value)) {
      return;
    }
    found = true;
    char text[8];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    reason += ".";
    reason += key;
    reason += ": ";
    reason.append(text, static_cast<std::size_t>(end - text));
    reason += " is a number JSON cannot express";
  };
  forEachBookmarkField([&](const auto& field) {
    const auto& member = bookmark.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, double>) {
      check(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::optional<double>>) {
      if (member) {
        check(field.key, *member);
      }
    }
  });
  return Error{0, std::move(reason)};
}

}  // namespace

Result<BookmarkCollection> decodeBookmarks(std::string_view json) {
  // One parser per thread keeps its buffers between reads, as the store reads on one thread.
  thread_local simdjson::dom::parser parser;
  // A document is rejected for what it says, not for anything the system did: no errno.
  const auto reject = [](std::string reason) { return Error{0, std::move(reason)}; };
  element root;
  if (auto error = parser.parse(json.data(), json.size()).get(root)) {
    return reject(std::string("not a valid JSON document: ") + simdjson::error_message(error));
  }
  if (root.type() != element_type::OBJECT) {
    return reject(std::string("the document must be an object, found ") + typeName(root.type()));
  }
  element list;
  if (root.get_object().value_unsafe().at_key("bookmarks").get(list)) {
    return reject("the document has no \"bookmarks\" key");
  }
  if (list.type() != element_type::ARRAY) {
    return reject(std::string("\"bookmarks\" must be an array, found ") + typeName(list.type()));
  }
  auto array = list.get_array().value_unsafe();
  BookmarkCollection collection;
  collection.bookmarks.reserve(array.size());
  std::size_t index = 0;
  std::string reason;
  for (element value : array) {
    Bookmark& bookmark = collection.bookmarks.emplace_back();
    if (!RecordReader(index, reason).read(value, bookmark)) {
      return reject(std::move(reason));
    }
    ++index;
  }
  return collection;
}

Result<std::string> encodeBookmarks(const BookmarkCollection& collection, JsonLayout layout) {
  JsonWriter w(layout, 32 + collection.bookmarks.size() * 400);
  w.beginObject();
  w.key("\"bookmarks\":");
  w.beginArray();
  for (std::size_t index = 0; index < collection.bookmarks.size(); ++index) {
    const Bookmark& bookmark = collection.bookmarks[index];
    w.element();
    writeRecord(w, bookmark, std::make_index_sequence<kBookmarkFieldCount>{});
    if (w.failed()) {
      return unwritableRecord(index, bookmark);
    }
  }
  w.endArray();
  w.endObject();
  return w.take();
}

}  // namespace wrenlight
