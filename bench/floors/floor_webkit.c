/* The least a GTK program that keeps web pages does: one window, one persistent web context
 * (a website data manager with its folders in the folder given, the sandbox on) and a web view
 * for each page, all kept in a GtkStack with one of them shown. The desktop benchmark
 * (bench/desktop_bench.py) holds the memory of Wrenlight's kept views against it.
 *
 *   floor_webkit --data DIR [--size WIDTHxHEIGHT] [--at X,Y] [--on-request] [options] [URL...]
 *
 * Each URL on the command line gets a view; the last one is shown. Commands on standard input,
 * one a line: "open URL" (one more view, shown), "show N" (the Nth view, from 1, and the
 * window), "hide" (the window: every view hidden, as a closed popover hides its pages),
 * "quit". Prints "READY" when the window is up (with --on-request: when it reads commands) and
 * "LOADED N URL" when view N has finished a load.
 *
 *   --at X,Y              an undecorated window at that place of the screen, kept above, a
 *                         utility window, as Wrenlight's popover is
 *   --on-request          nothing of WebKit and no window until the first "open": the web
 *                         context, its data manager and the window are made for it, as a tray
 *                         program that shows its first page when asked does
 *
 * The options each take one of Wrenlight's own choices into the floor, to find which of them
 * costs memory in the web process:
 *   --user-script         an extra script in an isolated world, in every frame at document start
 *   --memory-limit MB     memory pressure settings with that limit, and with
 *   --kill-fraction F     the process ended at that fraction of it, and
 *   --memory-poll S       the process's memory measured every S seconds
 *   --own-settings        a WebKitSettings object of its own for each view
 *   --cookies             cookies kept in an SQLite file, third-party ones refused
 *   --cache-model NAME    viewer, browser or document (WEBKIT_CACHE_MODEL_*)
 *   --acceleration NAME   always, never or on-demand (the hardware acceleration policy)
 *   --developer-extras    enable-developer-extras on
 *   --related             a view of a host shown before shares that view's web process
 *   --probe-hidden S      every S seconds each hidden view is asked whether it could run an
 *                         editing command, as Wrenlight asks its hidden pages whether they
 *                         still respond
 */

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

typedef struct {
  GtkWidget *window;
  GtkWidget *stack;
  WebKitWebContext *context;
  WebKitWebsiteDataManager *data;
  WebKitUserContentManager *content;
  GPtrArray *views;
  gboolean ownSettings;
  gboolean developerExtras;
  gboolean related;
  int acceleration; /* -1: WebKit's default */
  /* What the web context is made with. */
  const char *dataFolder;
  int memoryLimit;
  double killFraction, memoryPoll;
  int cacheModel; /* -1: WebKit's default */
  gboolean userScript, cookies;
  /* The window's size and, with --at, its place. */
  int width, height, x, y;
  gboolean placed;
  gulong destroyed;
  GIOChannel *input;
  guint inputWatch;
  guint probeTimer;
} Floor;

static void loadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  Floor *floor = data;
  if (event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  for (guint i = 0; i < floor->views->len; ++i) {
    if (g_ptr_array_index(floor->views, i) == view) {
      printf("LOADED %u %s\n", i + 1, webkit_web_view_get_uri(view));
      fflush(stdout);
    }
  }
}

static char *hostOf(const char *url) {
  GUri *uri = g_uri_parse(url, G_URI_FLAGS_NONE, NULL);
  char *host = uri && g_uri_get_host(uri) ? g_strdup(g_uri_get_host(uri)) : NULL;
  if (uri) {
    g_uri_unref(uri);
  }
  return host;
}

static WebKitWebView *relatedView(Floor *floor, const char *url) {
  char *host = hostOf(url);
  WebKitWebView *found = NULL;
  for (guint i = 0; host && !found && i < floor->views->len; ++i) {
    WebKitWebView *view = g_ptr_array_index(floor->views, i);
    char *other = hostOf(webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "");
    if (other && strcmp(other, host) == 0) {
      found = view;
    }
    g_free(other);
  }
  g_free(host);
  return found;
}

static void makeContext(Floor *floor);
static void makeWindow(Floor *floor);

static void openView(Floor *floor, const char *url) {
  if (!floor->context) {
    makeContext(floor);
  }
  if (!floor->window) {
    makeWindow(floor);
  }
  WebKitSettings *settings = NULL;
  if (floor->ownSettings || floor->developerExtras || floor->acceleration >= 0) {
    settings = webkit_settings_new();
    if (floor->developerExtras) {
      webkit_settings_set_enable_developer_extras(settings, TRUE);
    }
    if (floor->acceleration >= 0) {
      webkit_settings_set_hardware_acceleration_policy(
          settings, (WebKitHardwareAccelerationPolicy)floor->acceleration);
    }
  }
  WebKitWebView *related = floor->related ? relatedView(floor, url) : NULL;
  GtkWidget *view;
  if (related) {
    /* The web context comes from the related view, and so does its web process. */
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                   "user-content-manager", floor->content,
                                   settings ? "settings" : NULL, settings, NULL));
  } else {
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", floor->context,
                                   "user-content-manager", floor->content,
                                   settings ? "settings" : NULL, settings, NULL));
  }
  if (settings) {
    g_object_unref(settings);
  }
  /* The stack owns the view; the list holds a reference so the view outlives the window's
   * teardown until its handler is disconnected. */
  g_ptr_array_add(floor->views, g_object_ref_sink(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), floor);
  gtk_widget_show(view);
  gtk_stack_add_named(GTK_STACK(floor->stack), view, url);
  gtk_stack_set_visible_child(GTK_STACK(floor->stack), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(floor->window);
}

static void probeDone(GObject *source, GAsyncResult *result, gpointer data) {
  (void)data;
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, NULL);
}

static gboolean probeHidden(gpointer data) {
  Floor *floor = data;
  GtkWidget *shown = gtk_stack_get_visible_child(GTK_STACK(floor->stack));
  for (guint i = 0; i < floor->views->len; ++i) {
    WebKitWebView *view = g_ptr_array_index(floor->views, i);
    if (GTK_WIDGET(view) != shown) {
      webkit_web_view_can_execute_editing_command(view, "FloorProbe", NULL, probeDone, NULL);
    }
  }
  return G_SOURCE_CONTINUE;
}

static gboolean readCommand(GIOChannel *channel, GIOCondition condition, gpointer data) {
  Floor *floor = data;
  char *line = NULL;
  gsize length = 0;
  (void)condition;
  const GIOStatus status = g_io_channel_read_line(channel, &line, &length, NULL, NULL);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    floor->inputWatch = 0;
    return G_SOURCE_REMOVE; /* Without commands the floor just stays. */
  }
  if (!line) {
    return G_SOURCE_CONTINUE;
  }
  g_strstrip(line);
  if (g_str_has_prefix(line, "open ")) {
    openView(floor, line + 5);
    printf("OK open\n");
  } else if (g_str_has_prefix(line, "show ")) {
    const long n = strtol(line + 5, NULL, 10);
    if (n >= 1 && (guint)n <= floor->views->len) {
      gtk_stack_set_visible_child(GTK_STACK(floor->stack), g_ptr_array_index(floor->views, n - 1));
      gtk_widget_show(floor->window);
      printf("OK show\n");
    } else {
      printf("ERROR no view %ld\n", n);
    }
  } else if (strcmp(line, "hide") == 0) {
    if (floor->window) {
      gtk_widget_hide(floor->window);
    }
    printf("OK hide\n");
  } else if (strcmp(line, "quit") == 0) {
    printf("OK quit\n");
    gtk_main_quit();
  } else if (*line) {
    printf("ERROR unknown command %s\n", line);
  }
  fflush(stdout);
  g_free(line);
  return G_SOURCE_CONTINUE;
}

static int namedValue(const char *name, const char *const names[], const int values[], int count) {
  for (int i = 0; i < count; ++i) {
    if (strcmp(name, names[i]) == 0) {
      return values[i];
    }
  }
  fprintf(stderr, "floor_webkit: unknown value %s\n", name);
  exit(2);
}

static void makeContext(Floor *floor) {
  char *dataDir = g_build_filename(floor->dataFolder, "data", NULL);
  char *cacheDir = g_build_filename(floor->dataFolder, "cache", NULL);
  floor->data = webkit_website_data_manager_new("base-data-directory", dataDir,
                                                "base-cache-directory", cacheDir, NULL);
  WebKitMemoryPressureSettings *memory = NULL;
  if (floor->memoryLimit > 0) {
    memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, (guint)floor->memoryLimit);
    if (floor->killFraction > 0) {
      webkit_memory_pressure_settings_set_kill_threshold(memory, floor->killFraction);
    }
    if (floor->memoryPoll > 0) {
      webkit_memory_pressure_settings_set_poll_interval(memory, floor->memoryPoll);
    }
  }
  floor->context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                   floor->data, memory ? "memory-pressure-settings"
                                                                       : NULL,
                                                   memory, NULL));
  if (memory) {
    webkit_memory_pressure_settings_free(memory);
  }
  webkit_web_context_set_sandbox_enabled(floor->context, TRUE);
  if (floor->cacheModel >= 0) {
    webkit_web_context_set_cache_model(floor->context, (WebKitCacheModel)floor->cacheModel);
  }
  if (floor->cookies) {
    char *cookieFile = g_build_filename(dataDir, "cookies.sqlite", NULL);
    WebKitCookieManager *manager = webkit_website_data_manager_get_cookie_manager(floor->data);
    webkit_cookie_manager_set_persistent_storage(manager, cookieFile,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_cookie_manager_set_accept_policy(manager, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
    g_free(cookieFile);
  }
  floor->content = webkit_user_content_manager_new();
  if (floor->userScript) {
    WebKitUserScript *script = webkit_user_script_new_for_world(
        "(() => { window.addEventListener('message', () => {}, true); })();",
        WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        "floor-world", NULL, NULL);
    webkit_user_content_manager_add_script(floor->content, script);
    webkit_user_script_unref(script);
  }
  g_free(dataDir);
  g_free(cacheDir);
}

static void makeWindow(Floor *floor) {
  /* A reference of our own, so the window can be destroyed by the user or at the end alike. */
  floor->window = g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow *window = GTK_WINDOW(floor->window);
  gtk_window_set_title(window, "floor_webkit");
  gtk_window_set_default_size(window, floor->width, floor->height);
  if (floor->placed) {
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_move(window, floor->x, floor->y);
  }
  floor->destroyed = g_signal_connect(floor->window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  floor->stack = gtk_stack_new();
  gtk_container_add(GTK_CONTAINER(floor->window), floor->stack);
}

int main(int argc, char **argv) {
  Floor floor = {0};
  floor.acceleration = -1;
  floor.cacheModel = -1;
  floor.width = 600;
  floor.height = 700;
  double probeSeconds = 0;
  gboolean onRequest = FALSE;
  GPtrArray *urls = g_ptr_array_new();
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    const gboolean hasValue = i + 1 < argc;
    if (strcmp(arg, "--data") == 0 && hasValue) {
      floor.dataFolder = argv[++i];
    } else if (strcmp(arg, "--size") == 0 && hasValue) {
      if (sscanf(argv[++i], "%dx%d", &floor.width, &floor.height) != 2 || floor.width <= 0 ||
          floor.height <= 0) {
        fprintf(stderr, "floor_webkit: --size wants WIDTHxHEIGHT\n");
        return 2;
      }
    } else if (strcmp(arg, "--at") == 0 && hasValue) {
      if (sscanf(argv[++i], "%d,%d", &floor.x, &floor.y) != 2) {
        fprintf(stderr, "floor_webkit: --at wants X,Y\n");
        return 2;
      }
      floor.placed = TRUE;
    } else if (strcmp(arg, "--on-request") == 0) {
      onRequest = TRUE;
    } else if (strcmp(arg, "--user-script") == 0) {
      floor.userScript = TRUE;
    } else if (strcmp(arg, "--memory-limit") == 0 && hasValue) {
      floor.memoryLimit = atoi(argv[++i]);
    } else if (strcmp(arg, "--kill-fraction") == 0 && hasValue) {
      floor.killFraction = g_ascii_strtod(argv[++i], NULL);
    } else if (strcmp(arg, "--memory-poll") == 0 && hasValue) {
      floor.memoryPoll = g_ascii_strtod(argv[++i], NULL);
    } else if (strcmp(arg, "--own-settings") == 0) {
      floor.ownSettings = TRUE;
    } else if (strcmp(arg, "--cookies") == 0) {
      floor.cookies = TRUE;
    } else if (strcmp(arg, "--cache-model") == 0 && hasValue) {
      static const char *const names[] = {"viewer", "browser", "document"};
      static const int values[] = {WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER, WEBKIT_CACHE_MODEL_WEB_BROWSER,
                                   WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER};
      floor.cacheModel = namedValue(argv[++i], names, values, 3);
    } else if (strcmp(arg, "--acceleration") == 0 && hasValue) {
      static const char *const names[] = {"always", "never", "on-demand"};
      static const int values[] = {WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS,
                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND};
      floor.acceleration = namedValue(argv[++i], names, values, 3);
    } else if (strcmp(arg, "--developer-extras") == 0) {
      floor.developerExtras = TRUE;
    } else if (strcmp(arg, "--probe-hidden") == 0 && hasValue) {
      probeSeconds = g_ascii_strtod(argv[++i], NULL);
    } else if (strcmp(arg, "--related") == 0) {
      floor.related = TRUE;
    } else if (arg[0] != '-') {
      g_ptr_array_add(urls, (gpointer)arg);
    } else {
      fprintf(stderr,
              "usage: %s --data DIR [--size WxH] [--at X,Y] [--on-request] [options] [URL...]\n",
              argv[0]);
      return 2;
    }
  }
  if (!floor.dataFolder) {
    fprintf(stderr, "floor_webkit: --data DIR is needed (the data and cache folders go in it)\n");
    return 2;
  }

  floor.views = g_ptr_array_new_with_free_func(g_object_unref);
  if (!onRequest) {
    makeContext(&floor);
    makeWindow(&floor);
    for (guint i = 0; i < urls->len; ++i) {
      openView(&floor, g_ptr_array_index(urls, i));
    }
    gtk_widget_show_all(floor.window);
  }

  if (probeSeconds > 0) {
    floor.probeTimer = g_timeout_add((guint)(probeSeconds * 1000), probeHidden, &floor);
  }
  floor.input = g_io_channel_unix_new(0);
  floor.inputWatch = g_io_add_watch(floor.input, G_IO_IN | G_IO_HUP, readCommand, &floor);
  printf("READY\n");
  fflush(stdout);

  gtk_main();

  if (floor.inputWatch) {
    g_source_remove(floor.inputWatch);
  }
  if (floor.probeTimer) {
    g_source_remove(floor.probeTimer);
  }
  g_io_channel_unref(floor.input);
  for (guint i = 0; i < floor.views->len; ++i) {
    g_signal_handlers_disconnect_by_data(g_ptr_array_index(floor.views, i), &floor);
  }
  if (floor.window) {
    if (g_signal_handler_is_connected(floor.window, floor.destroyed)) {
      g_signal_handler_disconnect(floor.window, floor.destroyed);
    }
    gtk_widget_destroy(floor.window);
    g_object_unref(floor.window);
  }
  g_ptr_array_free(floor.views, TRUE);
  g_ptr_array_free(urls, TRUE);
  if (floor.context) {
    g_object_unref(floor.content);
    g_object_unref(floor.context);
    g_object_unref(floor.data);
  }
  return 0;
}
