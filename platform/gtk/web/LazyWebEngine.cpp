#include "platform/gtk/web/LazyWebEngine.h"

#include <gmodule.h>

#include <utility>

#include "platform/ProgramFiles.h"

namespace wrenlight::gtk {

LazyWebEngine::LazyWebEngine(std::vector<std::filesystem::path> modulePaths,
                             WebModuleSettings settings)
    : modulePaths_(std::move(modulePaths)), settings_(std::move(settings)) {}

LazyWebEngine::~LazyWebEngine() = default;

std::vector<std::filesystem::path> LazyWebEngine::defaultModulePaths() {
  // The module built with this very program: an installed program takes the one installed
  // with it, wherever that tree was put; one run from the build tree the build's, even when
  // another version is installed too.
  const platform::ProgramFiles files =
      platform::ProgramFiles::forRunningProgram(WRENLIGHT_BUILD_DIR);
  if (!files.runsFromBuildTree()) {
    return {files.installed(WRENLIGHT_WEB_MODULE_FROM_BIN_DIR)};
  }
  return {WRENLIGHT_WEB_MODULE_BUILD_PATH, WRENLIGHT_WEB_MODULE_INSTALLED_PATH};
}

platform::WebEngine& LazyWebEngine::engine() {
  if (engine_) {
    return *engine_;
  }
  std::string errors;
  for (const std::filesystem::path& path : modulePaths_) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
      continue;
    }
    // Never unloaded; its symbols stay its own.
    GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
    if (!module) {
      errors += std::string(" ") + g_module_error();
      continue;
    }
    gpointer symbol = nullptr;
    if (!g_module_symbol(module, kWebModuleEntryPoint, &symbol) || !symbol) {
      errors += " " + path.string() + " has no " + kWebModuleEntryPoint;
      g_module_close(module);
      continue;
    }
    g_module_make_resident(module);
    module_ = module;
    engine_.reset(reinterpret_cast<MakeWebEngine>(symbol)(settings_));
    if (notificationPermissions_) {
      engine_->setNotificationPermissionsSource(notificationPermissions_);
    }
    return *engine_;
  }
  // Without its web module the program is not installed whole; nothing it could show works.
  g_error("The web module could not be loaded:%s", errors.empty() ? " not found" : errors.c_str());
}

std::shared_ptr<platform::WebView> LazyWebEngine::makeWebView(const std::string& siteURL) {
  return engine().makeWebView(siteURL);
}

std::shared_ptr<platform::WebView> LazyWebEngine::makeRelatedWebView(platform::WebView& opener) {
  return engine().makeRelatedWebView(opener);
}

void LazyWebEngine::removeAllWebsiteData(std::function<void()> completion) {
  engine().removeAllWebsiteData(std::move(completion));
}

void LazyWebEngine::setNotificationPermissionsSource(
    std::function<platform::NotificationPermissions()> source) {
  notificationPermissions_ = std::move(source);
  if (engine_) {
    engine_->setNotificationPermissionsSource(notificationPermissions_);
  }
}

}  // namespace wrenlight::gtk
