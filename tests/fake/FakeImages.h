#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/Graphics.h"

namespace wrenlight::fake {

// An image that remembers where it came from.
class FakeImage : public platform::Image {
 public:
  enum class Kind { Asset, Symbol, Decoded, AppIcon };

  FakeImage(Kind kind, std::string name, platform::Size size)
      : kind_(kind), name_(std::move(name)), size_(size) {}

  platform::Size size() const override { return size_; }
  void setSize(platform::Size size) override { size_ = size; }
  bool isTemplate() const override { return template_; }
  void setTemplate(bool isTemplate) override { template_ = isTemplate; }

  Kind kind() const { return kind_; }
  // The asset's name, or the name a symbol was asked for by; empty for the others.
  const std::string& name() const { return name_; }
  // For the program's own symbols: which one.
  std::optional<platform::Symbol> symbol() const { return symbol_; }
  // For symbols: what they were asked for at.
  double pointSize() const { return pointSize_; }
  platform::FontWeight weight() const { return weight_; }
  // For decoded images: the bytes they came from.
  const std::string& bytes() const { return bytes_; }

  void setSymbolStyle(double pointSize, platform::FontWeight weight) {
    pointSize_ = pointSize;
    weight_ = weight;
  }
  void setBytes(std::string bytes) { bytes_ = std::move(bytes); }
  void setSymbol(platform::Symbol symbol) { symbol_ = symbol; }

 private:
  Kind kind_;
  std::string name_;
  platform::Size size_;
  bool template_ = false;
  double pointSize_ = 0;
  platform::FontWeight weight_ = platform::FontWeight::Regular;
  std::string bytes_;
  std::optional<platform::Symbol> symbol_;
};

// A readable name for one of the program's symbols: its enumerator's ("PinFilled").
std::string_view symbolName(platform::Symbol symbol);

// "symbol PinFilled" (one of the program's symbols), "symbol star" (a symbol asked for by
// name), "asset AppStatusBarIcon", "decoded", "application icon", "none", or "foreign" for
// an image the fake did not make.
std::string describe(const std::shared_ptr<platform::Image>& image);
bool isSymbol(const std::shared_ptr<platform::Image>& image, platform::Symbol symbol);

// Bytes the fake decodes: the start of a PNG file (its signature and a header chunk giving
// the size), or a bare SVG document.
std::string pngBytes(platform::Size size = {16, 16});
std::string svgBytes(platform::Size size = {16, 16});

// Shipped images and symbols. It knows "AppStatusBarIcon", draws every one of the program's
// symbols until a test says otherwise, and knows the symbol names a user may type for the
// same symbols and some common ones.
class FakeImages : public platform::Images {
 public:
  static constexpr platform::Size kAssetSize{18, 18};
  static constexpr platform::Size kApplicationIconSize{128, 128};

  FakeImages();

  std::shared_ptr<platform::Image> named(std::string_view name) override;
  std::shared_ptr<platform::Image> symbol(
      platform::Symbol symbol, double pointSize = 13,
      platform::FontWeight weight = platform::FontWeight::Regular) override;
  std::shared_ptr<platform::Image> symbolNamed(
      std::string_view name, double pointSize = 13,
      platform::FontWeight weight = platform::FontWeight::Regular) override;
  // PNG and SVG bytes (see pngBytes and svgBytes) give an image of the size they state,
  // 16 by 16 when they state none; anything else gives none.
  std::shared_ptr<platform::Image> decode(std::string_view bytes) override;
  std::shared_ptr<platform::Image> applicationIcon() override;

  void addAsset(std::string name, platform::Size size = kAssetSize);
  void removeAsset(std::string_view name);
  // As a desktop whose icon theme lacks the symbol's icon.
  void removeSymbol(platform::Symbol symbol) { missingSymbols_.insert(symbol); }

  int decodeCount() const { return decodeCount_; }

 private:
  std::map<std::string, platform::Size, std::less<>> assets_;
  std::set<std::string, std::less<>> symbolNames_;
  std::set<platform::Symbol> missingSymbols_;
  int decodeCount_ = 0;
};

}  // namespace wrenlight::fake
