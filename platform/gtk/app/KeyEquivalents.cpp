/*
 * Flattens a menu tree into a list of bindings and looks key presses up in it. The bindings hold
 * copies of the items, enabled state included, so setMenu has to run again after a menu changes.
 * match returns a pointer into that list, good only until the next setMenu.
 */
#include "platform/gtk/app/KeyEquivalents.h"

namespace wrenlight::gtk {
namespace {

// Caps Lock and Num Lock are left out, so having them on does not prevent a match.
constexpr guint kModifierMask = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK |
                                GDK_META_MASK | GDK_HYPER_MASK;

}  // namespace

void KeyEquivalents::setMenu(const platform::Menu& menu) {
  bindings_.clear();
  collect(menu);
}

void KeyEquivalents::collect(const platform::Menu& menu) {
  for (const platform::MenuItem& item : menu) {
    // A submenu's entries go in before the entry that holds it, and match takes the first enabled
    // one that fits.
    collect(item.submenu);
    if (item.isSeparator() || item.keyEquivalent.empty() ||
        !g_utf8_validate(item.keyEquivalent.c_str(), -1, nullptr)) {
      continue;
    }
    const gunichar character = g_utf8_get_char(item.keyEquivalent.c_str());
    Binding binding;
    binding.isLetter = g_unichar_isalpha(character);
    // "C" gives the keyval of c with shift set, "c" the same keyval without it.
    binding.shift = binding.isLetter && g_unichar_isupper(character);
    if (character == '\r' || character == '\n') {
      binding.keyval = GDK_KEY_Return;
    } else if (character == 0x1b) {
      binding.keyval = GDK_KEY_Escape;
    } else if (character == 0x08 || character == 0x7f) {
      binding.keyval = GDK_KEY_BackSpace;
    } else {
      binding.keyval = gdk_unicode_to_keyval(g_unichar_tolower(character));
    }
    binding.item = item;
    bindings_.push_back(std::move(binding));
  }
}

const platform::MenuItem* KeyEquivalents::match(const GdkEventKey& event) const {
  const guint modifiers = event.state & kModifierMask;
  if (!(modifiers & GDK_CONTROL_MASK) || bindings_.empty()) {
    return nullptr;
  }
  // The key as typed and, when that is no Latin letter, the same key on the first layout.
  const guint typed = gdk_keyval_to_lower(event.keyval);
  guint firstLayout = typed;
  GdkKeymap* keymap =
      event.window ? gdk_keymap_get_for_display(gdk_window_get_display(event.window)) : nullptr;
  guint translated = 0;
  // A Cyrillic letter's keyval is above 0x7f, so its key is looked up again in group 0, without
  // Shift.
  if (typed > 0x7f && keymap &&
      gdk_keymap_translate_keyboard_state(
          keymap, event.hardware_keycode,
          static_cast<GdkModifierType>(event.state & ~GDK_SHIFT_MASK), 0, &translated, nullptr,
          nullptr, nullptr)) {
    firstLayout = gdk_keyval_to_lower(translated);
  }
  for (const Binding& binding : bindings_) {
    if (!binding.item.enabled) {
      continue;
    }
    // Letters need the exact modifiers, so Ctrl+Shift+C misses "c"; otherwise Shift is ignored,
    // since typing a sign may take it.
    if (binding.isLetter) {
      const guint wanted = GDK_CONTROL_MASK | (binding.shift ? GDK_SHIFT_MASK : 0);
      if (modifiers == wanted && (typed == binding.keyval || firstLayout == binding.keyval)) {
        return &binding.item;
      }
    } else if ((modifiers & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK &&
               gdk_keyval_to_lower(event.keyval) == binding.keyval) {
      return &binding.item;
    }
  }
  return nullptr;
}

}  // namespace wrenlight::gtk
