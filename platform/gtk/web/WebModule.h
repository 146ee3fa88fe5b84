#pragma once

#include <filesystem>
#include <memory>

#include "model/LogSink.h"
#include "platform/Web.h"

// What the web module and the program that loads it agree on. The module holds the WebKit
// side of the backend (the engine, its views, its downloads) and is all that links WebKitGTK,
// so a program that never shows a page never loads WebKit's libraries. Both sides are built
// from this tree by the same compiler, so C++ types cross the boundary as they are.
namespace wrenlight::gtk {

struct WebModuleSettings {
  // Cookies and storage; what can be fetched again.
  std::filesystem::path dataFolder;
  std::filesystem::path cacheFolder;
  // Outlives the engine.
  LogSink* log = nullptr;
};

// The one function the module exports, under this name, with C linkage.
inline constexpr char kWebModuleEntryPoint[] = "wrenlight_web_module_make_engine";
using MakeWebEngine = platform::WebEngine* (*)(const WebModuleSettings& settings);

}  // namespace wrenlight::gtk
