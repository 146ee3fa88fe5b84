#include "platform/gtk/tray/MenuExporter.h"

#include <gtk/gtk.h>

#include <utility>
#include <vector>

#include "platform/MenuLooks.h"
#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/tray/MenuLayout.h"
#include "platform/gtk/tray/SessionBus.h"
#include "wrenlight/DBusInterfaces.h"

namespace wrenlight::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";
constexpr const char* kUnknownIdError = "com.canonical.dbusmenu.Error.UnknownId";
constexpr const char* kUnknownPropertyError = "com.canonical.dbusmenu.Error.UnknownProperty";
// The version of the interface that libdbusmenu serves and hosts expect.
constexpr guint32 kVersion = 3;

GDBusInterfaceInfo* interfaceInfo() {
  static GDBusInterfaceInfo* const info =
      SessionBus::interfaceInfo(dbus::kDbusMenuInterfaceXml, kInterface);
  return info;
}

void returnUnknownId(GDBusMethodInvocation* invocation, gint32 id) {
  const std::string message =
      "The id " + std::to_string(id) + " does not refer to a menu item of this menu";
  g_dbus_method_invocation_return_dbus_error(invocation, kUnknownIdError, message.c_str());
}

void returnNoneKnown(GDBusMethodInvocation* invocation) {
  g_dbus_method_invocation_return_dbus_error(
      invocation, kUnknownIdError, "None of the ids given refers to a menu item of this menu");
}

GVariant* iconPathsVariant(const std::string& path) {
  const gchar* paths[] = {path.c_str()};
  return g_variant_new_strv(paths, path.empty() ? 0 : 1);
}

// A GetLayout answer on its way: the call, to be answered once, and the layout.
struct LayoutReply {
  LayoutReply(GDBusMethodInvocation* call, GVariant* answer)
      : invocation(call), body(g_variant_ref_sink(answer)) {}
  ~LayoutReply() {
    if (invocation) {
      g_object_unref(invocation);
    }
    g_variant_unref(body);
  }
  LayoutReply(const LayoutReply&) = delete;
  LayoutReply& operator=(const LayoutReply&) = delete;

  // GIO may be answered from any thread; the answer takes the call over.
  void send() { g_dbus_method_invocation_return_value(std::exchange(invocation, nullptr), body); }

  GDBusMethodInvocation* invocation;
  GVariant* body;
};

// An entry chosen in a host's menu, with the menu it belongs to, which it keeps alive: the
// action may replace the menu, or remove the whole tray item, while it runs.
struct Choice {
  std::shared_ptr<const platform::Menu> menu;
  const platform::MenuItem* entry;

  void run() const { entry->action(); }
};

// Only an entry without a submenu runs its action when chosen: a parent only opens its
// submenu (see withChoosableParents), and a disabled entry runs nothing, even when a host
// sends "clicked" for it anyway.
bool canBeChosen(const platform::MenuItem* entry) {
  return entry && !entry->isSeparator() && entry->submenu.empty() && entry->action &&
         entry->isEffectivelyEnabled();
}

}  // namespace

MenuExporter::MenuExporter(GDBusConnection* connection, std::string objectPath)
    : connection_(connection),
      objectPath_(std::move(objectPath)),
      layout_(std::make_unique<MenuLayout>(nullptr, nextId_)) {
  static const GDBusInterfaceVTable vtable = {onMethodCall, onGetProperty, nullptr, {}};
  GError* error = nullptr;
  registrationId_ = g_dbus_connection_register_object(
      connection_, objectPath_.c_str(), interfaceInfo(), &vtable, this, nullptr, &error);
  if (registrationId_ == 0) {
    logDebug("Cannot export the tray menu at " + objectPath_ + ": " + error->message);
    g_error_free(error);
  }
}

MenuExporter::~MenuExporter() {
  if (registrationId_ != 0) {
    g_dbus_connection_unregister_object(connection_, registrationId_);
  }
}

void MenuExporter::setMenu(std::shared_ptr<const platform::Menu> menu) {
  // The old layout goes now; a menu whose action is running is kept alive by its Choice.
  if (menu && layout_->menu() && platform::looksTheSame(*menu, *layout_->menu())) {
    // What hosts read stays true, number for number: they are told nothing and may be showing
    // it right now; only the actions, with what they carry, are the new ones.
    layout_ = std::make_unique<MenuLayout>(std::move(menu), layout_->firstId());
    return;
  }
  layout_ = std::make_unique<MenuLayout>(std::move(menu), nextId_);
  nextId_ = layout_->endId();
  ++revision_;
  announceLayout();
}

void MenuExporter::announceLayout() {
  if (layoutAnnouncement_ || !isExported()) {
    return;
  }
  // Menus are often replaced several times in one pass of the main loop (a change to the
  // bookmarks rebuilds them all); hosts then read the layout once, not once per change.
  layoutAnnouncement_.startIdle(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<MenuExporter*>(data);
        self->layoutAnnouncement_.forget();
        g_dbus_connection_emit_signal(self->connection_, nullptr, self->objectPath_.c_str(),
                                      kInterface, "LayoutUpdated",
                                      g_variant_new("(ui)", self->revision_, 0), nullptr);
        return G_SOURCE_REMOVE;
      },
      this);
}

void MenuExporter::setIconThemePath(const std::string& path) {
  if (path == iconThemePath_) {
    return;
  }
  iconThemePath_ = path;
  if (!isExported()) {
    return;
  }
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&changed, "{sv}", "IconThemePath", iconPathsVariant(iconThemePath_));
  g_dbus_connection_emit_signal(
      connection_, nullptr, objectPath_.c_str(), "org.freedesktop.DBus.Properties",
      "PropertiesChanged", g_variant_new("(sa{sv}as)", kInterface, &changed, nullptr), nullptr);
}

bool MenuExporter::opened() {
  const std::uint32_t revision = revision_;
  if (auto run = onOpened_) {
    run();
  }
  return revision_ != revision;
}

GVariant* MenuExporter::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* propertyName, GError** error, gpointer self) {
  const std::string name = propertyName;
  if (name == "Version") {
    return g_variant_new_uint32(kVersion);
  }
  if (name == "TextDirection") {
    return g_variant_new_string(gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL ? "rtl"
                                                                                       : "ltr");
  }
  if (name == "Status") {
    return g_variant_new_string("normal");
  }
  if (name == "IconThemePath") {
    return iconPathsVariant(static_cast<MenuExporter*>(self)->iconThemePath_);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", propertyName);
  return nullptr;
}

void MenuExporter::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* methodName, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer self) {
  // GIO has checked the arguments against the interface above before this is called.
  auto* exporter = static_cast<MenuExporter*>(self);
  const std::string method = methodName;
  if (method == "GetLayout") {
    exporter->getLayout(parameters, invocation);
  } else if (method == "GetGroupProperties") {
    exporter->getGroupProperties(parameters, invocation);
  } else if (method == "GetProperty") {
    exporter->getProperty(parameters, invocation);
  } else if (method == "Event") {
    exporter->event(parameters, invocation);
  } else if (method == "EventGroup") {
    exporter->eventGroup(parameters, invocation);
  } else if (method == "AboutToShow") {
    exporter->aboutToShow(parameters, invocation);
  } else if (method == "AboutToShowGroup") {
    exporter->aboutToShowGroup(parameters, invocation);
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No method %s", methodName);
  }
}

void MenuExporter::getLayout(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 parent = 0;
  gint32 depth = -1;
  GVariant* names = nullptr;
  g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
  GVariant* tree = layout_->layout(parent, depth, MenuLayout::PropertyFilter(names));
  g_variant_unref(names);
  if (!tree) {
    returnUnknownId(invocation, parent);
    return;
  }
  // The layout is written here, quickly; turning it into a D-Bus message takes GIO far
  // longer (about ten times, for a large menu), so that is done on a worker thread, where it
  // keeps neither the main loop nor other requests waiting. The reply reads nothing but the
  // finished value, which never changes.
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(
      task, new LayoutReply{invocation, g_variant_new("(u@(ia{sv}av))", revision_, tree)},
      [](gpointer reply) { delete static_cast<LayoutReply*>(reply); });
  g_task_run_in_thread(task, [](GTask*, gpointer, gpointer reply, GCancellable*) {
    static_cast<LayoutReply*>(reply)->send();
  });
  g_object_unref(task);
}

void MenuExporter::getGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation) {
  GVariant* ids = nullptr;
  GVariant* names = nullptr;
  g_variant_get(parameters, "(@ai@as)", &ids, &names);
  const MenuLayout::PropertyFilter filter(names);
  GVariantBuilder found;
  g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
  GVariantIter iter;
  g_variant_iter_init(&iter, ids);
  gint32 id = 0;
  // Ids that are not ours are left out, as libdbusmenu does.
  while (g_variant_iter_next(&iter, "i", &id)) {
    if (GVariant* properties = layout_->properties(id, filter)) {
      g_variant_builder_add(&found, "(i@a{sv})", id, properties);
    }
  }
  g_variant_unref(ids);
  g_variant_unref(names);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
}

void MenuExporter::getProperty(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* name = nullptr;
  g_variant_get(parameters, "(i&s)", &id, &name);
  if (!layout_->contains(id)) {
    returnUnknownId(invocation, id);
    return;
  }
  GVariant* value = layout_->property(id, name);
  if (!value) {
    const std::string message =
        std::string("The menu item ") + std::to_string(id) + " has no property '" + name + "'";
    g_dbus_method_invocation_return_dbus_error(invocation, kUnknownPropertyError, message.c_str());
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  g_variant_unref(value);
}

void MenuExporter::event(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* eventId = nullptr;
  g_variant_get_child(parameters, 0, "i", &id);
  g_variant_get_child(parameters, 1, "&s", &eventId);
  if (!layout_->contains(id)) {
    returnUnknownId(invocation, id);
    return;
  }
  const std::string kind = eventId;
  const platform::MenuItem* entry = layout_->entry(id);
  const bool choose = kind == "clicked" && canBeChosen(entry);
  const Choice choice{layout_->menu(), entry};
  const bool openedRoot = id == 0 && kind == "opened";
  // The host hears back first: an action may open a window or a menu that runs for a while.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (openedRoot) {
    opened();
  }
  if (choose) {
    // Nothing of this object is touched from here on: the action may remove it.
    choice.run();
  }
}

void MenuExporter::eventGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
  GVariant* events = g_variant_get_child_value(parameters, 0);
  const gsize count = g_variant_n_children(events);
  GVariantBuilder errors;
  g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
  gsize unknown = 0;
  bool openedRoot = false;
  std::vector<Choice> choices;
  for (gsize i = 0; i < count; ++i) {
    GVariant* one = g_variant_get_child_value(events, i);
    gint32 id = 0;
    const gchar* eventId = nullptr;
    g_variant_get_child(one, 0, "i", &id);
    g_variant_get_child(one, 1, "&s", &eventId);
    const std::string kind = eventId;
    g_variant_unref(one);
    if (!layout_->contains(id)) {
      g_variant_builder_add(&errors, "i", id);
      ++unknown;
      continue;
    }
    openedRoot = openedRoot || (id == 0 && kind == "opened");
    if (const platform::MenuItem* entry = layout_->entry(id);
        kind == "clicked" && canBeChosen(entry)) {
      choices.push_back({layout_->menu(), entry});
    }
  }
  g_variant_unref(events);
  if (unknown == count) {
    g_variant_builder_clear(&errors);
    returnNoneKnown(invocation);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
  if (openedRoot) {
    opened();
  }
  // As in event(): nothing of this object is touched once the first action has run.
  for (const Choice& choice : choices) {
    choice.run();
  }
}

void MenuExporter::aboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  g_variant_get(parameters, "(i)", &id);
  if (!layout_->contains(id)) {
    returnUnknownId(invocation, id);
    return;
  }
  // Told before the answer, so that a call the host makes after this one finds it done, and
  // so that the answer can say whether the menu changed on being opened.
  const bool changed = id == 0 && opened();
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
}

void MenuExporter::aboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
  GVariant* ids = g_variant_get_child_value(parameters, 0);
  GVariantBuilder errors;
  g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
  gsize unknown = 0;
  bool openedRoot = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, ids);
  gint32 id = 0;
  while (g_variant_iter_next(&iter, "i", &id)) {
    if (!layout_->contains(id)) {
      g_variant_builder_add(&errors, "i", id);
      ++unknown;
    } else if (id == 0) {
      openedRoot = true;
    }
  }
  const gsize count = g_variant_n_children(ids);
  g_variant_unref(ids);
  if (unknown == count) {
    g_variant_builder_clear(&errors);
    returnNoneKnown(invocation);
    return;
  }
  GVariantBuilder updates;
  g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
  if (openedRoot && opened()) {
    g_variant_builder_add(&updates, "i", 0);
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
}

}  // namespace wrenlight::gtk
