#include "platform/gtk/web/WebModule.h"

#include "platform/gtk/web/DesktopWebEngine.h"

// The module's entry point: the engine the loading program then owns.
extern "C" __attribute__((visibility("default"))) wrenlight::platform::WebEngine*
wrenlight_web_module_make_engine(const wrenlight::gtk::WebModuleSettings& settings) {
  return new wrenlight::gtk::DesktopWebEngine(settings.dataFolder, settings.cacheFolder,
                                              *settings.log);
}
