#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/Menu.h"

namespace wrenlight::gtk {

// The key equivalents of a menu (and its submenus) as key presses: Ctrl with the entry's
// letter, digit or sign, Shift as well for an upper-case letter. A sign matches however
// it is typed (with or without Shift). Letters are also found by their place on the
// keyboard's first layout, so Ctrl+C still copies while a Cyrillic or Greek layout is on.
class KeyEquivalents {
 public:
  void setMenu(const platform::Menu& menu);
  // The enabled entry that `event` is the key equivalent of, or null.
  const platform::MenuItem* match(const GdkEventKey& event) const;

 private:
  struct Binding {
    guint keyval = 0;
    bool isLetter = false;
    bool shift = false;
    platform::MenuItem item;
  };

  void collect(const platform::Menu& menu);

  std::vector<Binding> bindings_;
};

}  // namespace wrenlight::gtk
