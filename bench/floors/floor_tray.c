/* The least a GTK 3 tray program does: one StatusNotifierItem with an icon name and a
 * one-entry dbusmenu menu, registered with the watcher, then the main loop. The desktop
 * benchmark (bench/desktop_bench.py) holds Wrenlight's start-up, idle memory and idle
 * wake-ups against it. The same source, linked against WebKitGTK without using it, is
 * floor_tray_webkit_linked: what loading the web engine's libraries alone costs.
 *
 *   floor_tray [--id ID] [--window WIDTHxHEIGHT+X+Y] [--items N] [--colour RRGGBB]...
 *
 * With --window the menu's entry "Show Window" maps a bare undecorated GTK window of that
 * size and place (kept above, a utility window, like Wrenlight's popover); Escape hides it
 * again. That is the yardstick of the popover's latency. Prints "REGISTERED" once the
 * watcher has taken the item, and "SHOWN" for every mapping.
 *
 * With --items N it has N items (ID, ID-1, ... ID-(N-1)), each at an object path of its own,
 * all registered with the watcher at once: the yardstick of Wrenlight's main item and its
 * bookmarks' items. The k-th --colour gives the k-th item a solid picture (IconPixmap) of
 * that colour, which a benchmark can find on the screen; "REGISTERED" comes once the watcher
 * has taken them all.
 */

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Answers the session bus on behalf of the tray items and the one menu they share, and maps the
   optional window. main fills a single Floor on its stack, exports one object per item and one for
   the menu, and only then asks for the bus name; getting that name sets off the registration with
   the watcher. From then on everything happens in callbacks on the GTK main loop, which reach the
   Floor or an Item through their user data, so the shared counters need no lock. Losing the name
   or choosing "Quit" ends the loop, and main then takes down what it set up. */
#define ITEM_PATH "/StatusNotifierItem"
/* Bounds the array in Floor, so both --items and the number of --colour options are checked
   against it. */
#define MAX_ITEMS 64
#define PIXMAP_SIZE 22
#define MENU_PATH "/MenuBar"
/* Entry ids as the menu's callers see them; 0 is the root. They must stay consecutive with
   ENTRY_QUIT the highest, because entryLayout loops from the first to the last and menuCall uses
   ENTRY_QUIT as the upper limit of a valid id. */
#define ENTRY_SHOW 1
#define ENTRY_QUIT 2

/* GDBus checks calls and property reads against this description before it runs the handlers, so a
   method or property added to a handler must be declared here too. main picks the interfaces by
   position: the item's is first, the menu's second. */
static const char introspection[] =
    "<node>"
    " <interface name='org.kde.StatusNotifierItem'>"
    "  <property name='Category' type='s' access='read'/>"
    "  <property name='Id' type='s' access='read'/>"
    "  <property name='Title' type='s' access='read'/>"
    "  <property name='Status' type='s' access='read'/>"
    "  <property name='IconName' type='s' access='read'/>"
    "  <property name='IconPixmap' type='a(iiay)' access='read'/>"
    "  <property name='Menu' type='o' access='read'/>"
    "  <property name='ItemIsMenu' type='b' access='read'/>"
    "  <method name='ContextMenu'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "  <method name='Activate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "  <method name='SecondaryActivate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "  <method name='Scroll'><arg type='i' direction='in'/><arg type='s' direction='in'/></method>"
    "  <signal name='NewIcon'/>"
    " </interface>"
    " <interface name='com.canonical.dbusmenu'>"
    "  <property name='Version' type='u' access='read'/>"
    "  <property name='TextDirection' type='s' access='read'/>"
    "  <property name='Status' type='s' access='read'/>"
    "  <property name='IconThemePath' type='as' access='read'/>"
    "  <method name='GetLayout'>"
    "   <arg type='i' direction='in'/><arg type='i' direction='in'/><arg type='as' direction='in'/>"
    "   <arg type='u' direction='out'/><arg type='(ia{sv}av)' direction='out'/>"
    "  </method>"
    "  <method name='GetGroupProperties'>"
    "   <arg type='ai' direction='in'/><arg type='as' direction='in'/>"
    "   <arg type='a(ia{sv})' direction='out'/>"
    "  </method>"
    "  <method name='GetProperty'>"
    "   <arg type='i' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>"
    "  </method>"
    "  <method name='Event'>"
    "   <arg type='i' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='in'/>"
    "   <arg type='u' direction='in'/>"
    "  </method>"
    "  <method name='EventGroup'>"
    "   <arg type='a(isvu)' direction='in'/><arg type='ai' direction='out'/>"
    "  </method>"
    "  <method name='AboutToShow'><arg type='i' direction='in'/><arg type='b' direction='out'/></method>"
    "  <method name='AboutToShowGroup'>"
    "   <arg type='ai' direction='in'/><arg type='ai' direction='out'/><arg type='ai' direction='out'/>"
    "  </method>"
    "  <signal name='LayoutUpdated'><arg type='u'/><arg type='i'/></signal>"
    "  <signal name='ItemsPropertiesUpdated'>"
    "   <arg type='a(ia{sv})'/><arg type='a(ia{sv})'/>"
    "  </signal>"
    " </interface>"
    "</node>";

typedef struct Floor Floor;

typedef struct {
  Floor *floor;
  char *id;
  /* Allocated, like id, and freed by main once the loop has ended. */
  char *path;
  guint registration;
  /* Set when a --colour was given for this position; it decides between a picture and an icon
     name. */
  gboolean hasColour;
  /* Red, green, blue, in the order the pixels need them. */
  guchar rgb[3];
} Item;

/* Lives in main's frame for the whole run. Callbacks hold pointers to it and to its items, so it
   must not be moved or copied after the objects are registered. */
struct Floor {
  GDBusConnection *bus;
  GDBusNodeInfo *node;
  Item items[MAX_ITEMS];
  int itemCount;
  /* Counts only the registrations the watcher accepted. */
  int registeredCount;
  guint menuRegistration;
  guint ownership;
  char *busName;
  /* Borrowed: a literal or a pointer into argv. Each item gets its own copy. */
  const char *id;
  GtkWidget *window; /* only with --window */
  int x, y;
};

/* The dbusmenu properties of one entry, as a floating value that the caller puts into a larger
   one. The root has no label and only says that it has children. "Show Window" is always part of
   the menu but is marked invisible when there is no window, so the ids stay the same either way. */
static GVariant *entryProperties(Floor *floor, int entry) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (entry == 0) {
    g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
  } else {
    const char *label = entry == ENTRY_SHOW ? "Show Window" : "Quit";
    g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(label));
    g_variant_builder_add(&props, "{sv}", "visible",
                          g_variant_new_boolean(entry != ENTRY_SHOW || floor->window != NULL));
  }
  return g_variant_builder_end(&props);
}

/* Builds an entry and, below the root, its children down to the given depth. A depth of 0 leaves
   the children out and 1 includes them. With -1, the dbusmenu value for no limit, the root passes
   -2 on, which does no harm because only entry 0 has children and the recursion stops there. */
static GVariant *entryLayout(Floor *floor, int entry, int depth) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (entry == 0 && depth != 0) {
    for (int child = ENTRY_SHOW; child <= ENTRY_QUIT; ++child) {
      g_variant_builder_add(&children, "v", entryLayout(floor, child, depth - 1));
    }
  }
  /* The "av" in the format takes the builder itself and ends it, so children needs no
     g_variant_builder_end. */
  return g_variant_new("(i@a{sv}av)", entry, entryProperties(floor, entry), &children);
}

static void showWindow(Floor *floor) {
  if (!floor->window) {
    return;
  }
  gtk_window_move(GTK_WINDOW(floor->window), floor->x, floor->y);
  /* Creates the X window without mapping it; before that there is no GdkWindow to ask the server
     time with on the first showing. */
  gtk_widget_realize(floor->window);
  /* A click that arrives over D-Bus brings no X event time, so a current one is fetched from the
     server. A window manager that guards against focus stealing could otherwise leave the window
     without focus. */
  gtk_window_present_with_time(GTK_WINDOW(floor->window),
                               gdk_x11_get_server_time(gtk_widget_get_window(floor->window)));
}

/* Handles every method of the dbusmenu interface. Each branch must answer the invocation exactly
   once, or the caller waits until its call times out. */
static void menuCall(GDBusConnection *bus, const char *sender, const char *path,
                     const char *interface, const char *method, GVariant *parameters,
                     GDBusMethodInvocation *invocation, gpointer data) {
  Floor *floor = data;
  (void)bus, (void)sender, (void)path, (void)interface;
  if (strcmp(method, "GetLayout") == 0) {
    gint parent = 0, depth = -1;
    /* NULL skips the list of wanted property names: the answer carries all properties whatever was
       asked for. */
    g_variant_get(parameters, "(ii@as)", &parent, &depth, NULL);
    if (parent < 0 || parent > ENTRY_QUIT) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error",
                                                 "no such entry");
      return;
    }
    /* The revision is a constant 1 because the layout does not change while the program runs; no
       LayoutUpdated signal is sent either. */
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", 1u, entryLayout(floor, parent, depth)));
  } else if (strcmp(method, "GetGroupProperties") == 0) {
    GVariantIter *ids = NULL;
    g_variant_get(parameters, "(ai@as)", &ids, NULL);
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    gint entry;
    while (g_variant_iter_next(ids, "i", &entry)) {
      /* Unknown ids are left out of the answer rather than failing the whole call: asked for 0, 2
         and 7, it describes 0 and 2. */
      if (entry >= 0 && entry <= ENTRY_QUIT) {
        g_variant_builder_add(&out, "(i@a{sv})", entry, entryProperties(floor, entry));
      }
    }
    g_variant_iter_free(ids);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
  } else if (strcmp(method, "GetProperty") == 0) {
    g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error",
                                               "no such property");
  } else if (strcmp(method, "Event") == 0) {
    gint entry = 0;
    const char *event = NULL;
    g_variant_get(parameters, "(i&svu)", &entry, &event, NULL, NULL);
    /* Answered before acting, as showing the window includes a round trip to the X server that the
       caller would otherwise wait for as well. */
    g_dbus_method_invocation_return_value(invocation, NULL);
    if (strcmp(event, "clicked") == 0 && entry == ENTRY_SHOW) {
      showWindow(floor);
    } else if (strcmp(event, "clicked") == 0 && entry == ENTRY_QUIT) {
      gtk_main_quit();
    }
  } else if (strcmp(method, "EventGroup") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)",
                                                                    g_variant_new("ai", NULL)));
  } else if (strcmp(method, "AboutToShow") == 0) {
    /* FALSE tells the caller that the layout it has is still current and need not be fetched
       again. */
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (strcmp(method, "AboutToShowGroup") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new("ai", NULL), g_variant_new("ai", NULL)));
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                               method);
  }
}

static GVariant *menuProperty(GDBusConnection *bus, const char *sender, const char *path,
                              const char *interface, const char *property, GError **error,
                              gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)error, (void)data;
  if (strcmp(property, "Version") == 0) {
    return g_variant_new_uint32(3);
  }
  if (strcmp(property, "TextDirection") == 0) {
    return g_variant_new_string("ltr");
  }
  if (strcmp(property, "Status") == 0) {
    return g_variant_new_string("normal");
  }
  /* IconThemePath is the one property left, as GDBus asks only for those declared in the
     introspection data: an empty list. */
  return g_variant_new_strv(NULL, 0);
}

static void itemCall(GDBusConnection *bus, const char *sender, const char *path,
                     const char *interface, const char *method, GVariant *parameters,
                     GDBusMethodInvocation *invocation, gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)method, (void)parameters;
  (void)data;
  /* Clicks on the icon do nothing; the menu is all there is. */
  g_dbus_method_invocation_return_value(invocation, NULL);
}

/* The item's picture as a list of sizes: one square of PIXMAP_SIZE when it has a colour, else an
   empty list. For --colour FF8000 each pixel is the bytes FF FF 80 00, and the array is 22 * 22 *
   4 = 1936 bytes. */
static GVariant *pixmap(const Item *item) {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  if (item->hasColour) {
    /* ARGB32 in network byte order, opaque. */
    guchar pixels[PIXMAP_SIZE * PIXMAP_SIZE * 4];
    for (int i = 0; i < PIXMAP_SIZE * PIXMAP_SIZE; ++i) {
      pixels[4 * i] = 0xFF;
      memcpy(pixels + 4 * i + 1, item->rgb, 3);
    }
    g_variant_builder_add(&pixmaps, "(ii@ay)", PIXMAP_SIZE, PIXMAP_SIZE,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixels, sizeof pixels, 1));
  }
  return g_variant_builder_end(&pixmaps);
}

static GVariant *itemProperty(GDBusConnection *bus, const char *sender, const char *path,
                              const char *interface, const char *property, GError **error,
                              gpointer data) {
  Item *item = data;
  (void)bus, (void)sender, (void)path, (void)interface, (void)error;
  if (strcmp(property, "Category") == 0) {
    return g_variant_new_string("ApplicationStatus");
  }
  if (strcmp(property, "Id") == 0) {
    return g_variant_new_string(item->id);
  }
  if (strcmp(property, "IconPixmap") == 0) {
    return pixmap(item);
  }
  if (strcmp(property, "Title") == 0) {
    return g_variant_new_string("Floor");
  }
  if (strcmp(property, "Status") == 0) {
    return g_variant_new_string("Active");
  }
  if (strcmp(property, "IconName") == 0) {
    /* A coloured item gives no icon name, which leaves the picture as its only icon. */
    return g_variant_new_string(item->hasColour ? "" : "applications-internet");
  }
  if (strcmp(property, "Menu") == 0) {
    /* Every item names the same object, so one exported menu serves them all. */
    return g_variant_new_object_path(MENU_PATH);
  }
  return g_variant_new_boolean(FALSE); /* ItemIsMenu */
}

/* Runs once for each call made by nameAcquired. A refusal is reported and not counted, so the
   program keeps running but "REGISTERED" is not printed. */
static void registered(GObject *source, GAsyncResult *result, gpointer data) {
  GError *error = NULL;
  GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  (void)data;
  if (!reply) {
    fprintf(stderr, "floor_tray: the watcher refused the item: %s\n", error->message);
    g_error_free(error);
    return;
  }
  g_variant_unref(reply);
  Floor *floor = data;
  if (++floor->registeredCount == floor->itemCount) {
    printf("REGISTERED\n");
    /* Standard output is buffered in blocks when it is a pipe; without the flush a reader waiting
       for the line would not get it. */
    fflush(stdout);
  }
}

static void nameAcquired(GDBusConnection *bus, const char *name, gpointer data) {
  Floor *floor = data;
  /* One item registers by its bus name, as most programs do; several by their paths, all at
   * once. */
  for (int k = 0; k < floor->itemCount; ++k) {
    /* Given a bus name, the watcher looks for the item at /StatusNotifierItem, which is why a
       single item is exported at exactly that path. Given a path, it takes the caller's own
       connection as the bus name. The calls do not wait for each other. */
    g_dbus_connection_call(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                           g_variant_new("(s)", floor->itemCount == 1 ? name : floor->items[k].path),
                           NULL, G_DBUS_CALL_FLAGS_NONE, -1, NULL, registered, floor);
  }
}

/* Also called when the name could not be had in the first place or the connection closes. It only
   ends the main loop, so main still cleans up and returns 0. */
static void nameLost(GDBusConnection *bus, const char *name, gpointer data) {
  (void)bus, (void)data;
  fprintf(stderr, "floor_tray: lost the bus name %s\n", name);
  gtk_main_quit();
}

static gboolean windowKey(GtkWidget *window, GdkEventKey *event, gpointer data) {
  (void)data;
  if (event->keyval == GDK_KEY_Escape) {
    /* Hidden, not destroyed, so the next "Show Window" maps the same window again. */
    gtk_widget_hide(window);
    return TRUE;
  }
  return FALSE;
}

/* Runs on the map event from the X server, not on the request to show. Presenting a window that is
   already mapped brings no new event and so no line. */
static gboolean windowMapped(GtkWidget *window, GdkEvent *event, gpointer data) {
  (void)window, (void)event, (void)data;
  printf("SHOWN\n");
  fflush(stdout);
  return FALSE;
}

/* TRUE only if all four numbers are there and the size is positive: "360x480+20+40" gives 360 by
   480 at 20,40, while "360x480" or "0x480+20+40" fails. The outputs may be partly written on
   failure. */
static gboolean parseGeometry(const char *text, int *width, int *height, int *x, int *y) {
  return sscanf(text, "%dx%d+%d+%d", width, height, x, y) == 4 && *width > 0 && *height > 0;
}

int main(int argc, char **argv) {
  Floor floor = {0};
  floor.id = "floor_tray";
  const char *geometry = NULL;
  int colours = 0;
  floor.itemCount = 1;
  /* Has to come before gtk_init, which opens the display. showWindow calls an X11-only function,
     so the Wayland backend must not be chosen. */
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    unsigned rgb = 0;
    if (strcmp(argv[i], "--id") == 0 && i + 1 < argc) {
      floor.id = argv[++i];
    } else if (strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
      geometry = argv[++i];
    } else if (strcmp(argv[i], "--items") == 0 && i + 1 < argc) {
      floor.itemCount = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--colour") == 0 && i + 1 < argc && colours < MAX_ITEMS &&
               sscanf(argv[i + 1], "%6x", &rgb) == 1) {
      ++i;
      floor.items[colours].hasColour = TRUE;
      /* Splits RRGGBB into bytes, the casts dropping the higher bits: FF8000 gives FF, 80 and 00. */
      floor.items[colours].rgb[0] = (guchar)(rgb >> 16);
      floor.items[colours].rgb[1] = (guchar)(rgb >> 8);
      floor.items[colours].rgb[2] = (guchar)rgb;
      ++colours;
    } else {
      fprintf(stderr,
              "usage: %s [--id ID] [--window WIDTHxHEIGHT+X+Y] [--items N] [--colour RRGGBB]...\n",
              argv[0]);
      return 2;
    }
  }
  /* Checked after all options are read, so --items and --colour can come in either order. A value
     that is not a number becomes 0 in atoi and is refused here. */
  if (floor.itemCount < 1 || floor.itemCount > MAX_ITEMS) {
    fprintf(stderr, "floor_tray: --items wants 1 to %d\n", MAX_ITEMS);
    return 2;
  }

  if (geometry) {
    int width = 0, height = 0;
    if (!parseGeometry(geometry, &width, &height, &floor.x, &floor.y)) {
      fprintf(stderr, "floor_tray: --window wants WIDTHxHEIGHT+X+Y, not %s\n", geometry);
      return 2;
    }
    GtkWindow *window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_title(window, "floor window");
    gtk_window_set_default_size(window, width, height);
    /* The default size alone could be shrunk; the request makes it the minimum too. */
    gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
    g_signal_connect(window, "key-press-event", G_CALLBACK(windowKey), NULL);
    g_signal_connect(window, "map-event", G_CALLBACK(windowMapped), NULL);
    /* Closing the window through the window manager hides it as well, which keeps floor.window
       valid for the next showing. */
    g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), NULL);
    floor.window = GTK_WIDGET(window);
  }

  GError *error = NULL;
  floor.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!floor.bus) {
    fprintf(stderr, "floor_tray: no session bus: %s\n", error->message);
    return 1;
  }
  floor.node = g_dbus_node_info_new_for_xml(introspection, &error);
  /* Aborts on failure. As error is still NULL after it, the same variable can serve the next call. */
  g_assert_no_error(error);
  static const GDBusInterfaceVTable itemVTable = {itemCall, itemProperty, NULL, {0}};
  static const GDBusInterfaceVTable menuVTable = {menuCall, menuProperty, NULL, {0}};
  for (int k = 0; k < floor.itemCount; ++k) {
    Item *item = &floor.items[k];
    item->floor = &floor;
    /* With --id x and --items 3 the ids are x, x-1 and x-2, at the paths /StatusNotifierItem/0, /1
       and /2. */
    item->id = k == 0 ? g_strdup(floor.id) : g_strdup_printf("%s-%d", floor.id, k);
    item->path = floor.itemCount == 1 ? g_strdup(ITEM_PATH) : g_strdup_printf(ITEM_PATH "/%d", k);
    item->registration =
        g_dbus_connection_register_object(floor.bus, item->path, floor.node->interfaces[0],
                                          &itemVTable, item, NULL, &error);
    g_assert_no_error(error);
  }
  floor.menuRegistration =
      g_dbus_connection_register_object(floor.bus, MENU_PATH, floor.node->interfaces[1],
                                        &menuVTable, &floor, NULL, &error);
  g_assert_no_error(error);
  /* The process id keeps the names of programs running side by side apart: process 4321 asks for
     org.kde.StatusNotifierItem-4321-1. */
  floor.busName = g_strdup_printf("org.kde.StatusNotifierItem-%d-1", (int)getpid());
  /* Comes after all objects are registered: once the name is there, a tray host may read the items
     and the menu at once. */
  floor.ownership = g_bus_own_name_on_connection(floor.bus, floor.busName,
                                                 G_BUS_NAME_OWNER_FLAGS_NONE, nameAcquired,
                                                 nameLost, &floor, NULL);

  gtk_main();

  g_bus_unown_name(floor.ownership);
  g_dbus_connection_unregister_object(floor.bus, floor.menuRegistration);
  for (int k = 0; k < floor.itemCount; ++k) {
    g_dbus_connection_unregister_object(floor.bus, floor.items[k].registration);
    g_free(floor.items[k].id);
    g_free(floor.items[k].path);
  }
  g_dbus_node_info_unref(floor.node);
  g_object_unref(floor.bus);
  g_free(floor.busName);
  if (floor.window) {
    gtk_widget_destroy(floor.window);
  }
  return 0;
}
