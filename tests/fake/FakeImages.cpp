/*
 * Makes images that carry no pixels, only a size and a record of their origin that `describe` and
 * `isSymbol` read back. Assets and symbols come from lookup tables that a test can change, and a
 * name missing there gives null. Decoding reads just enough of a PNG or SVG to find its size, and
 * `pngBytes` and `svgBytes` write the matching input, so the byte offsets in the PNG writer and in
 * `decode` have to agree.
 */
#include "tests/fake/FakeImages.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

namespace wrenlight::fake {
namespace {

// The names a user may give a tray item: those of the program's own symbols, and others.
constexpr std::string_view kKnownSymbolNames[] = {
    "globe",
    "safari",
    "safari.fill",
    "chevron.left",
    "chevron.right",
    "house",
    "house.fill",
    "arrow.clockwise",
    "arrow.clockwise.circle",
    "arrow.clockwise.circle.fill",
    "pin",
    "pin.fill",
    "plus.circle",
    "minus.circle",
    "star",
    "star.fill",
    "trash",
    "lock.shield",
    "lock.shield.fill",
    "macwindow.on.rectangle",
    "macwindow.on.rectangle.fill",
    "square.and.pencil",
    "pencil",
    "gear",
    "gearshape",
    "magnifyingglass",
    "terminal",
    "envelope",
    "folder",
    "doc",
    "calendar",
    "music.note",
    "play",
    "play.fill",
    "camera",
    "photo",
    "bell",
    "person",
    "heart",
    "bookmark",
};

// Eight bytes long; the header offsets in `decode` are counted from its size.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr platform::Size kDefaultDecodedSize{16, 16};

// Most significant byte first, as PNG stores its integers: 16 becomes 00 00 00 10.
void appendBigEndian(std::string& into, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    into.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

// The caller must have checked that four bytes exist from `at` on; nothing is checked here.
std::uint32_t readBigEndian(std::string_view bytes, size_t at) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended where `char` is
    // signed and would overwrite the higher bits.
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The number in `name="..."` of an SVG's root element, if there is one.
std::optional<double> svgAttribute(std::string_view bytes, std::string_view name) {
  // The leading space keeps `width` from matching inside a longer name such as `stroke-width`.
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = bytes.find(key);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const char* begin = bytes.data() + at + key.size();
  double value = 0;
  // Parsing stops at the first character that is not part of the number, so `24px` gives 24. A
  // value that does not start with a number gives none.
  auto [end, error] = std::from_chars(begin, bytes.data() + bytes.size(), value);
  if (error != std::errc() || end == begin) {
    return std::nullopt;
  }
  return value;
}

// Symbols are square, with the point size as both width and height: 13 points gives 13 by 13.
std::shared_ptr<FakeImage> symbolImage(std::string name, double pointSize,
                                       platform::FontWeight weight) {
  auto image = std::make_shared<FakeImage>(FakeImage::Kind::Symbol, std::move(name),
                                           platform::Size{pointSize, pointSize});
  image->setSymbolStyle(pointSize, weight);
  return image;
}

}  // namespace

std::string_view symbolName(platform::Symbol symbol) {
  using platform::Symbol;
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // symbol added later. The return after the switch serves values outside the enumeration.
  switch (symbol) {
    case Symbol::Globe:
      return "Globe";
    case Symbol::Browser:
      return "Browser";
    case Symbol::BrowserFilled:
      return "BrowserFilled";
    case Symbol::ChevronLeft:
      return "ChevronLeft";
    case Symbol::ChevronRight:
      return "ChevronRight";
    case Symbol::House:
      return "House";
    case Symbol::ArrowClockwise:
      return "ArrowClockwise";
    case Symbol::ArrowClockwiseCircle:
      return "ArrowClockwiseCircle";
    case Symbol::ArrowClockwiseCircleFilled:
      return "ArrowClockwiseCircleFilled";
    case Symbol::Pin:
      return "Pin";
    case Symbol::PinFilled:
      return "PinFilled";
    case Symbol::PlusCircle:
      return "PlusCircle";
    case Symbol::MinusCircle:
      return "MinusCircle";
    case Symbol::Star:
      return "Star";
    case Symbol::LockShield:
      return "LockShield";
    case Symbol::LockShieldFilled:
      return "LockShieldFilled";
    case Symbol::WindowOnRectangle:
      return "WindowOnRectangle";
    case Symbol::WindowOnRectangleFilled:
      return "WindowOnRectangleFilled";
    case Symbol::SquareAndPencil:
      return "SquareAndPencil";
    case Symbol::Trash:
      return "Trash";
  }
  return "unknown";
}

std::string describe(const std::shared_ptr<platform::Image>& image) {
  if (!image) {
    return "none";
  }
  // The cast tells the fake's own images from other implementations of `platform::Image`, which
  // have no kind to report.
  const auto* fake = dynamic_cast<const FakeImage*>(image.get());
  if (!fake) {
    return "foreign";
  }
  switch (fake->kind()) {
    case FakeImage::Kind::Asset:
      return "asset " + fake->name();
    case FakeImage::Kind::Symbol:
      // An image from `symbol` has an empty name and is described by its enumerator; one from
      // `symbolNamed` has no enumerator and is described by the name it was asked for.
      return "symbol " + (fake->symbol() ? std::string(symbolName(*fake->symbol())) : fake->name());
    case FakeImage::Kind::Decoded:
      return "decoded";
    case FakeImage::Kind::AppIcon:
      return "application icon";
  }
  return "foreign";
}

// False for a null image, since the cast then gives null, and also for a symbol asked for by name,
// whose `symbol()` is empty even if it stands for the same picture.
bool isSymbol(const std::shared_ptr<platform::Image>& image, platform::Symbol symbol) {
  const auto* fake = dynamic_cast<const FakeImage*>(image.get());
  return fake && fake->kind() == FakeImage::Kind::Symbol && fake->symbol() == symbol;
}

// Writes the 8-byte signature, the chunk length, the chunk type and 13 bytes of header data: 4 for
// the width, 4 for the height and 5 for the format. That is 29 bytes, with no checksum or pixel
// data after them, so only a reader that stops at the header can use it.
std::string pngBytes(platform::Size size) {
  std::string bytes(kPngSignature);
  appendBigEndian(bytes, 13);
  bytes += "IHDR";
  appendBigEndian(bytes, static_cast<std::uint32_t>(std::lround(size.width)));
  appendBigEndian(bytes, static_cast<std::uint32_t>(std::lround(size.height)));
  // Bit depth 8, RGBA, then compression, filter and interlace methods.
  bytes += std::string("\x08\x06\x00\x00\x00", 5);
  return bytes;
}

std::string svgBytes(platform::Size size) {
  // Rounding to whole numbers keeps `std::to_string` from writing six decimals: 16 gives `16`, not
  // `16.000000`.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(std::lround(size.width)) + "\" height=\"" +
         std::to_string(std::lround(size.height)) + "\"/>";
}

FakeImages::FakeImages() {
  addAsset("AppStatusBarIcon");
  symbolNames_.insert(std::begin(kKnownSymbolNames), std::end(kKnownSymbolNames));
}

std::shared_ptr<platform::Image> FakeImages::named(std::string_view name) {
  auto found = assets_.find(name);
  if (found == assets_.end()) {
    return nullptr;
  }
  // A new image on each call, so a size or template flag set on one does not show up on the next.
  return std::make_shared<FakeImage>(FakeImage::Kind::Asset, found->first, found->second);
}

std::shared_ptr<platform::Image> FakeImages::symbol(platform::Symbol symbol, double pointSize,
                                                    platform::FontWeight weight) {
  // Only this lookup heeds `removeSymbol`; `symbolNamed` goes by its own set of names.
  if (missingSymbols_.contains(symbol)) {
    return nullptr;
  }
  std::shared_ptr<FakeImage> image = symbolImage(std::string(), pointSize, weight);
  image->setSymbol(symbol);
  return image;
}

std::shared_ptr<platform::Image> FakeImages::symbolNamed(std::string_view name, double pointSize,
                                                         platform::FontWeight weight) {
  if (!symbolNames_.contains(name)) {
    return nullptr;
  }
  return symbolImage(std::string(name), pointSize, weight);
}

// Counts the call before looking at the bytes, so attempts that give no image are counted too.
std::shared_ptr<platform::Image> FakeImages::decode(std::string_view bytes) {
  ++decodeCount_;
  platform::Size size = kDefaultDecodedSize;
  if (bytes.starts_with("\x89PNG")) {
    // Signature, then chunk length and type, then width and height: 8 + 8 + 8 = 24 bytes. The type
    // is at offset 12, the width at 16 and the height at 20. A shorter PNG still decodes, at the
    // default size.
    const size_t headerEnd = kPngSignature.size() + 8 + 8;
    if (bytes.size() >= headerEnd && bytes.substr(kPngSignature.size() + 4, 4) == "IHDR") {
      size = {static_cast<double>(readBigEndian(bytes, kPngSignature.size() + 8)),
              static_cast<double>(readBigEndian(bytes, kPngSignature.size() + 12))};
    }
  } else if (bytes.starts_with("<svg")) {
    // Each side falls back on its own: a document that states only a width of 40 gives 40 by 16.
    size = {svgAttribute(bytes, "width").value_or(kDefaultDecodedSize.width),
            svgAttribute(bytes, "height").value_or(kDefaultDecodedSize.height)};
  } else {
    return nullptr;
  }
  auto image = std::make_shared<FakeImage>(FakeImage::Kind::Decoded, std::string(), size);
  image->setBytes(std::string(bytes));
  return image;
}

std::shared_ptr<platform::Image> FakeImages::applicationIcon() {
  return std::make_shared<FakeImage>(FakeImage::Kind::AppIcon, std::string(), kApplicationIconSize);
}

void FakeImages::addAsset(std::string name, platform::Size size) {
  // Adding a name that is already there replaces its size.
  assets_[std::move(name)] = size;
}

void FakeImages::removeAsset(std::string_view name) {
  if (auto found = assets_.find(name); found != assets_.end()) {
    assets_.erase(found);
  }
}

}  // namespace wrenlight::fake
