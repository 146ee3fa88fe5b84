#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "tests/fake/FakeApplication.h"
#include "tests/fake/FakeDefaults.h"
#include "tests/fake/FakeDialogs.h"
#include "tests/fake/FakeFileWatches.h"
#include "tests/fake/FakeHttpClient.h"
#include "tests/fake/FakeImages.h"
#include "tests/fake/FakeNotifications.h"
#include "tests/fake/FakePopover.h"
#include "tests/fake/FakeStatusBar.h"
#include "tests/fake/FakeWebEngine.h"
#include "tests/fake/FakeWidgets.h"
#include "tests/fake/FakeWindow.h"
#include "tests/fake/FakeWorkspace.h"
#include "tests/fake/RecordingLog.h"

namespace wrenlight::fake {

// The whole headless platform. Each part is answered with its fake type, so a test can both
// hand the platform to a controller and drive it. Windows, popovers, web views and status
// items are kept for as long as the platform lives, in the order they were made, so that a
// test can still look at one the controller has let go of.
class FakePlatform : public platform::Platform {
 public:
  FakePlatform();
  ~FakePlatform() override;

  FakeApplication& application() override { return application_; }
  FakeDefaults& defaults() override { return defaults_; }
  FakeWorkspace& workspace() override { return workspace_; }
  RecordingLog& log() override { return log_; }
  FakeStatusBar& statusBar() override { return statusBar_; }
  FakeImages& images() override { return images_; }
  FakeWidgets& widgets() override { return widgets_; }
  FakeDialogs& dialogs() override { return dialogs_; }
  FakeWebEngine& webEngine() override { return webEngine_; }
  FakeHttpClient& http() override { return http_; }
  FakeNotifications& notifications() override { return notifications_; }

  std::shared_ptr<platform::Popover> makePopover() override;
  std::shared_ptr<platform::Window> makeWindow(platform::Rect contentRect,
                                               platform::WindowStyle style) override;
  std::unique_ptr<platform::FileWatch> watchFile(const std::filesystem::path& file,
                                                 std::function<void()> changed) override;

  const std::vector<std::shared_ptr<FakeWindow>>& windows() const { return windows_; }
  // The made windows now on screen.
  std::vector<std::shared_ptr<FakeWindow>> visibleWindows() const;
  const std::vector<std::shared_ptr<FakePopover>>& popovers() const { return popovers_; }
  const std::vector<std::shared_ptr<FakeWebView>>& webViews() const {
    return webEngine_.webViews();
  }
  const std::vector<std::shared_ptr<FakeStatusItem>>& statusItems() const {
    return statusBar_.allItems();
  }
  FakeFileWatches& fileWatches() { return fileWatches_; }

 private:
  FakeApplication application_;
  FakeDefaults defaults_;
  FakeWorkspace workspace_;
  RecordingLog log_;
  FakeStatusBar statusBar_;
  FakeImages images_;
  FakeWidgets widgets_;
  FakeDialogs dialogs_;
  FakeWebEngine webEngine_{&widgets_};
  FakeHttpClient http_;
  FakeNotifications notifications_;
  FakeFileWatches fileWatches_;
  std::vector<std::shared_ptr<FakeWindow>> windows_;
  std::vector<std::shared_ptr<FakePopover>> popovers_;
};

}  // namespace wrenlight::fake
