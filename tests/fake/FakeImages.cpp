#include "tests/fake/FakeImages.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace wrenlight::fake {
namespace {

// The names the program asks for, and some a user may give a tray item.
constexpr std::string_view kKnownSymbols[] = {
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

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr platform::Size kDefaultDecodedSize{16, 16};

void appendBigEndian(std::string& into, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    into.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

std::uint32_t readBigEndian(std::string_view bytes, size_t at) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The number in `name="..."` of an SVG's root element, if there is one.
std::optional<double> svgAttribute(std::string_view bytes, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = bytes.find(key);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const char* begin = bytes.data() + at + key.size();
  double value = 0;
  auto [end, error] = std::from_chars(begin, bytes.data() + bytes.size(), value);
  if (error != std::errc() || end == begin) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string describe(const std::shared_ptr<platform::Image>& image) {
  if (!image) {
    return "none";
  }
  const auto* fake = dynamic_cast<const FakeImage*>(image.get());
  if (!fake) {
    return "foreign";
  }
  switch (fake->kind()) {
    case FakeImage::Kind::Asset:
      return "asset " + fake->name();
    case FakeImage::Kind::Symbol:
      return "symbol " + fake->name();
    case FakeImage::Kind::Decoded:
      return "decoded";
    case FakeImage::Kind::AppIcon:
      return "application icon";
  }
  return "foreign";
}

bool isSymbol(const std::shared_ptr<platform::Image>& image, std::string_view name) {
  const auto* fake = dynamic_cast<const FakeImage*>(image.get());
  return fake && fake->kind() == FakeImage::Kind::Symbol && fake->name() == name;
}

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
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(std::lround(size.width)) + "\" height=\"" +
         std::to_string(std::lround(size.height)) + "\"/>";
}

FakeImages::FakeImages() {
  addAsset("AppStatusBarIcon");
  for (std::string_view name : kKnownSymbols) {
    addSymbol(std::string(name));
  }
}

std::shared_ptr<platform::Image> FakeImages::named(std::string_view name) {
  auto found = assets_.find(name);
  if (found == assets_.end()) {
    return nullptr;
  }
  return std::make_shared<FakeImage>(FakeImage::Kind::Asset, found->first, found->second);
}

std::shared_ptr<platform::Image> FakeImages::symbol(std::string_view name, double pointSize,
                                                    platform::FontWeight weight) {
  if (!knowsSymbol(name)) {
    return nullptr;
  }
  auto image = std::make_shared<FakeImage>(FakeImage::Kind::Symbol, std::string(name),
                                           platform::Size{pointSize, pointSize});
  image->setSymbolStyle(pointSize, weight);
  return image;
}

std::shared_ptr<platform::Image> FakeImages::decode(std::string_view bytes) {
  ++decodeCount_;
  platform::Size size = kDefaultDecodedSize;
  if (bytes.starts_with("\x89PNG")) {
    const size_t headerEnd = kPngSignature.size() + 8 + 8;
    if (bytes.size() >= headerEnd && bytes.substr(kPngSignature.size() + 4, 4) == "IHDR") {
      size = {static_cast<double>(readBigEndian(bytes, kPngSignature.size() + 8)),
              static_cast<double>(readBigEndian(bytes, kPngSignature.size() + 12))};
    }
  } else if (bytes.starts_with("<svg")) {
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
  assets_[std::move(name)] = size;
}

void FakeImages::removeAsset(std::string_view name) {
  if (auto found = assets_.find(name); found != assets_.end()) {
    assets_.erase(found);
  }
}

void FakeImages::addSymbol(std::string name) {
  symbols_.insert(std::move(name));
}

void FakeImages::removeSymbol(std::string_view name) {
  if (auto found = symbols_.find(name); found != symbols_.end()) {
    symbols_.erase(found);
  }
}

}  // namespace wrenlight::fake
