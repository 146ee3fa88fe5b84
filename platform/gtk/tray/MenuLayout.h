#pragma once

#include <glib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Menu.h"

namespace wrenlight::gtk {

class VariantWriter;

// A menu as com.canonical.dbusmenu presents it: every entry an item with a number of its own
// (0 is the root, the menu itself), and the properties and children hosts read. Built once
// per menu, in time linear in the number of entries, and answering each question in time
// linear in what it returns: an item is found from its number by arithmetic, since the items
// of a menu are numbered one after the other, and a layout is written in one pass, straight
// into the bytes of its GVariant rather than as a tree of millions of small values.
class MenuLayout {
 public:
  // Numbers the entries of `menu` (at every depth) from `firstId` (above 0) on, or from 1
  // again when the numbers would not fit in 32 bits.
  MenuLayout(std::shared_ptr<const platform::Menu> menu, std::int32_t firstId);

  // The number of the first entry; the others follow it.
  std::int32_t firstId() const { return firstId_; }
  // How many numbers the items take, and the first number after them.
  std::int32_t itemCount() const { return static_cast<std::int32_t>(nodes_.size() - 1); }
  std::int32_t endId() const { return firstId_ + itemCount(); }
  bool contains(std::int32_t id) const { return index(id) != kNone; }

  // The entry an item shows; null for the root and for a number that is not one of ours.
  const platform::MenuItem* entry(std::int32_t id) const;
  // The menu the entries belong to, to keep it alive while an entry's action runs.
  const std::shared_ptr<const platform::Menu>& menu() const { return menu_; }

  // Which properties a host asked for; all of them when it named none.
  class PropertyFilter {
   public:
    PropertyFilter() = default;
    // `names`: a GVariant array of strings ("as"), or null for all.
    explicit PropertyFilter(GVariant* names);
    bool wants(std::string_view name) const;

   private:
    std::vector<std::string> names_;
  };

  // The item `id` and its children `depth` levels down (all of them when negative), as the
  // (ia{sv}av) that GetLayout answers, floating. Null for a number that is not one of ours.
  GVariant* layout(std::int32_t id, int depth, const PropertyFilter& filter) const;
  // The item's properties that differ from dbusmenu's defaults, as a floating a{sv}; null for
  // a number that is not one of ours.
  GVariant* properties(std::int32_t id, const PropertyFilter& filter) const;
  // One property, with dbusmenu's default where the item has none of its own, as a reference
  // the caller owns; null when the item or the property does not exist.
  GVariant* property(std::int32_t id, std::string_view name) const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Node {
    const platform::MenuItem* entry = nullptr;  // null for the root
    // Its children are nodes_[firstChild] up to, not including, nodes_[firstChild + childCount].
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
    // The label as hosts get it, where it differs from the title (a long one, or one with
    // underscores), worked out once, not on every request; and the icon its symbol stands
    // for, or empty.
    std::string label;
    bool ownLabel = false;
    std::string_view icon;
    // What a screen reader is to read, where the label does not say it plainly: the entry's
    // own description, or the title as shown where the label differs from it; empty for
    // the rest.
    std::string accessibleDescription;

    std::string_view shownLabel() const { return ownLabel ? label : entry->title; }
  };

  std::size_t index(std::int32_t id) const;
  std::int32_t idOf(std::size_t index) const;
  void writeLayout(VariantWriter& out, std::size_t index, int depth,
                   const PropertyFilter& filter) const;
  void writeProperties(VariantWriter& out, const Node& node, const PropertyFilter& filter) const;

  std::shared_ptr<const platform::Menu> menu_;
  std::int32_t firstId_;
  // The root first; then each menu's entries next to each other, a menu before its submenus.
  std::vector<Node> nodes_;
};

}  // namespace wrenlight::gtk
