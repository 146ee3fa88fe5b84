#include "platform/gtk/tray/MenuLayout.h"

#include <cstring>
#include <limits>

#include "platform/MenuLabels.h"
#include "platform/gtk/Symbols.h"
#include "platform/gtk/tray/MenuText.h"

namespace wrenlight::gtk {
namespace {

std::size_t countEntries(const platform::Menu& menu) {
  std::size_t count = menu.size();
  for (const platform::MenuItem& entry : menu) {
    count += countEntries(entry.submenu);
  }
  return count;
}

constexpr const char* kLayoutType = "(ia{sv}av)";

// `text` with every byte that is not part of UTF-8 replaced, and no zero byte.
std::string validText(const std::string& text) {
  if (g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    return text;
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

}  // namespace

// Writes values in GVariant's serialised form (as GLib documents and reads it) into one
// buffer as they come, so that a layout of many thousands of items costs a few
// bytes per value rather than an allocation and a type lookup per value. Every container is
// started at a position aligned as its type requires, so alignment within a container is
// alignment within the buffer.
class VariantWriter {
 public:
  std::size_t position() const { return bytes_->size(); }
  void pad(std::size_t alignment) {
    while (bytes_->size() % alignment != 0) {
      bytes_->push_back('\0');
    }
  }
  void string(std::string_view text) {
    bytes_->append(text);
    bytes_->push_back('\0');
  }
  void boolean(bool value) { bytes_->push_back(value ? '\1' : '\0'); }
  // In the machine's own byte order, as GVariant keeps numbers.
  void int32(std::int32_t value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    bytes_->append(bytes, sizeof value);
  }
  // Ends a variant whose value was just written: a zero byte, then the value's type.
  void variantType(std::string_view type) {
    bytes_->push_back('\0');
    bytes_->append(type);
  }
  // Ends a container begun at `start` with the framing offsets that say where its members of
  // variable size end (relative to `start`): little-endian, each as wide as the container's
  // whole size needs.
  void frame(std::size_t start, const std::size_t* ends, std::size_t count) {
    if (count == 0) {
      return;
    }
    const std::size_t body = position() - start;
    std::size_t width = 1;
    while (width < 8 && body + width * count > (std::size_t{1} << (8 * width)) - 1) {
      width *= 2;
    }
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t k = 0; k < width; ++k) {
        bytes_->push_back(static_cast<char>((ends[i] >> (8 * k)) & 0xFF));
      }
    }
  }
  // The value written, of type `type`, as a floating GVariant that owns the bytes. Marked as
  // being in normal form, which they are by construction, so that GLib does not check each
  // value again as it reads them (it would take longer than writing them did); its reader
  // stays within the bytes even where they were not.
  GVariant* finish(const char* type) {
    std::string* bytes = bytes_.release();
    GBytes* data = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(),
        [](gpointer owned) { delete static_cast<std::string*>(owned); }, bytes);
    GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE(type), data, TRUE);
    g_bytes_unref(data);
    return value;
  }

 private:
  std::unique_ptr<std::string> bytes_ = std::make_unique<std::string>();
};

namespace {

// The properties dbusmenu gives an item that does not set them.
GVariant* defaultProperty(std::string_view name) {
  if (name == "type") {
    return g_variant_new_string("standard");
  }
  if (name == "label" || name == "accessible-desc" || name == "icon-name" ||
      name == "toggle-type" || name == "children-display") {
    return g_variant_new_string("");
  }
  if (name == "enabled" || name == "visible") {
    return g_variant_new_boolean(TRUE);
  }
  if (name == "toggle-state") {
    return g_variant_new_int32(-1);
  }
  if (name == "disposition") {
    return g_variant_new_string("normal");
  }
  return nullptr;
}

}  // namespace

MenuLayout::PropertyFilter::PropertyFilter(GVariant* names) {
  if (!names) {
    return;
  }
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "&s", &name)) {
    names_.emplace_back(name);
  }
}

bool MenuLayout::PropertyFilter::wants(std::string_view name) const {
  if (names_.empty()) {
    return true;
  }
  for (const std::string& wanted : names_) {
    if (wanted == name) {
      return true;
    }
  }
  return false;
}

MenuLayout::MenuLayout(std::shared_ptr<const platform::Menu> menu, std::int32_t firstId)
    : menu_(std::move(menu)), firstId_(firstId) {
  const std::size_t count = menu_ ? countEntries(*menu_) : 0;
  if (static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - firstId_) < count) {
    firstId_ = 1;
  }
  nodes_.reserve(1 + count);
  nodes_.emplace_back();
  // The nodes are visited in the order they are added, so each menu's entries are placed
  // together, after the entries of every menu visited before.
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const platform::Menu* entries = nodes_[i].entry ? &nodes_[i].entry->submenu : menu_.get();
    if (!entries || entries->empty()) {
      continue;
    }
    nodes_[i].firstChild = static_cast<std::uint32_t>(nodes_.size());
    nodes_[i].childCount = static_cast<std::uint32_t>(entries->size());
    for (const platform::MenuItem& entry : *entries) {
      Node node;
      node.entry = &entry;
      if (!entry.isSeparator()) {
        // Most titles are their own label: short, and without an underscore to escape.
        const std::string& title = entry.title;
        const bool valid = g_utf8_validate_len(title.data(), title.size(), nullptr);
        // The layout's bytes are handed on as they are written, and the bus drops a
        // connection that sends text that is not UTF-8 (or holds a zero byte).
        if (!valid || title.size() > platform::kShownTitleCharacters ||
            title.find('_') != std::string::npos) {
          const std::string repaired = valid ? std::string() : validText(title);
          const std::string& text = valid ? title : repaired;
          node.label = platform::dbusmenuLabel(text);
          node.ownLabel = true;
          // Where the label has its underscores doubled, the title as shown too, for hosts
          // that hand the label to a screen reader as it came.
          if (std::string plain = platform::shownTitle(text); plain != node.label) {
            node.accessibleDescription = std::move(plain);
          }
        }
        // A description that says what the title says adds nothing but bytes to every layout.
        if (!entry.accessibleDescription.empty() && entry.accessibleDescription != title) {
          node.accessibleDescription = platform::shownTitle(validText(entry.accessibleDescription));
        }
        if (entry.symbol) {
          node.icon = iconNameForSymbol(*entry.symbol);
        }
      }
      nodes_.push_back(std::move(node));
    }
  }
}

std::size_t MenuLayout::index(std::int32_t id) const {
  if (id == 0) {
    return 0;
  }
  if (id < firstId_ || id - firstId_ >= itemCount()) {
    return kNone;
  }
  return static_cast<std::size_t>(id - firstId_) + 1;
}

std::int32_t MenuLayout::idOf(std::size_t index) const {
  return index == 0 ? 0 : firstId_ + static_cast<std::int32_t>(index - 1);
}

const platform::MenuItem* MenuLayout::entry(std::int32_t id) const {
  const std::size_t at = index(id);
  return at == kNone ? nullptr : nodes_[at].entry;
}

void MenuLayout::writeProperties(VariantWriter& out, const Node& node,
                                 const PropertyFilter& filter) const {
  // a{sv}: each entry at a multiple of 8, the name, then the value as a variant at the next
  // multiple of 8, the end of the name framed; the entries' ends framed after them.
  const std::size_t start = out.position();
  // One for each property below that an entry can have at once.
  std::size_t ends[8];
  std::size_t count = 0;
  const auto property = [&](const char* name, const char* type, const auto& writeValue) {
    if (!filter.wants(name)) {
      return;
    }
    out.pad(8);
    const std::size_t entry = out.position();
    out.string(name);
    const std::size_t nameEnd = out.position() - entry;
    out.pad(8);
    writeValue();
    out.variantType(type);
    out.frame(entry, &nameEnd, 1);
    ends[count++] = out.position() - start;
  };
  const auto text = [&out](std::string_view value) { return [&out, value] { out.string(value); }; };
  const platform::MenuItem* entry = node.entry;
  if (!entry) {
    // The root always says it has a submenu, also while the menu is empty.
    property("children-display", "s", text("submenu"));
  } else if (entry->isSeparator()) {
    property("type", "s", text("separator"));
  } else {
    // Properties at their default are left out, as hosts fill those in themselves.
    property("label", "s", text(node.shownLabel()));
    if (!entry->isEffectivelyEnabled()) {
      property("enabled", "b", [&out] { out.boolean(false); });
    }
    if (entry->checked) {
      property("toggle-type", "s", text("checkmark"));
      property("toggle-state", "i", [&out] { out.int32(1); });
    }
    if (!entry->keyEquivalent.empty()) {
      if (auto shortcut = shortcutForKeyEquivalent(entry->keyEquivalent)) {
        // aas: one combination, Control, maybe Shift, and the key.
        property("shortcut", "aas", [&out, &shortcut] {
          const std::size_t combinations = out.position();
          std::size_t keyEnds[3];
          std::size_t keys = 0;
          out.string("Control");
          keyEnds[keys++] = out.position() - combinations;
          if (shortcut->shift) {
            out.string("Shift");
            keyEnds[keys++] = out.position() - combinations;
          }
          out.string(shortcut->keyName());
          keyEnds[keys++] = out.position() - combinations;
          out.frame(combinations, keyEnds, keys);
          const std::size_t combinationEnd = out.position() - combinations;
          out.frame(combinations, &combinationEnd, 1);
        });
      }
    }
    if (!node.accessibleDescription.empty()) {
      property("accessible-desc", "s", text(node.accessibleDescription));
    }
    if (!node.icon.empty()) {
      property("icon-name", "s", text(node.icon));
    }
    if (!entry->submenu.empty()) {
      property("children-display", "s", text("submenu"));
    }
  }
  out.frame(start, ends, count);
}

void MenuLayout::writeLayout(VariantWriter& out, std::size_t at, int depth,
                             const PropertyFilter& filter) const {
  // (ia{sv}av): the number; the properties and the children, each at a multiple of 8; the
  // end of the properties framed at the end.
  const Node& node = nodes_[at];
  const std::size_t start = out.position();
  out.int32(idOf(at));
  out.pad(8);
  writeProperties(out, node, filter);
  const std::size_t propertiesEnd = out.position() - start;
  out.pad(8);
  const std::size_t children = out.position();
  std::vector<std::size_t> ends;
  if (depth != 0 && node.childCount > 0) {
    ends.reserve(node.childCount);
    const int below = depth < 0 ? depth : depth - 1;
    for (std::uint32_t k = 0; k < node.childCount; ++k) {
      out.pad(8);
      writeLayout(out, node.firstChild + k, below, filter);
      out.variantType(kLayoutType);
      ends.push_back(out.position() - children);
    }
  }
  out.frame(children, ends.data(), ends.size());
  out.frame(start, &propertiesEnd, 1);
}

GVariant* MenuLayout::layout(std::int32_t id, int depth, const PropertyFilter& filter) const {
  const std::size_t at = index(id);
  if (at == kNone) {
    return nullptr;
  }
  VariantWriter out;
  writeLayout(out, at, depth, filter);
  return out.finish(kLayoutType);
}

GVariant* MenuLayout::properties(std::int32_t id, const PropertyFilter& filter) const {
  const std::size_t at = index(id);
  if (at == kNone) {
    return nullptr;
  }
  VariantWriter out;
  writeProperties(out, nodes_[at], filter);
  return out.finish("a{sv}");
}

GVariant* MenuLayout::property(std::int32_t id, std::string_view name) const {
  GVariant* all = properties(id, PropertyFilter());
  if (!all) {
    return nullptr;
  }
  g_variant_ref_sink(all);
  const std::string key(name);
  GVariant* value = g_variant_lookup_value(all, key.c_str(), nullptr);
  g_variant_unref(all);
  if (!value) {
    value = defaultProperty(name);
    if (value) {
      g_variant_ref_sink(value);
    }
  }
  return value;
}

}  // namespace wrenlight::gtk
