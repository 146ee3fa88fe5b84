#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Application.h"
#include "tests/fake/FakeWindow.h"

namespace wrenlight::fake {

// The application with a main loop that a test turns by hand, and a clock that only moves
// when the test says so.
//
// `run` only records the launch handler (and returns 0 at once); `finishLaunching` calls it.
// Posted tasks wait until `runPendingTasks`. `advance` first runs the pending tasks, then
// fires the timers that fall due, earliest first (in scheduling order when due together),
// each at its own time on the clock and followed by the tasks it posted.
class FakeApplication : public platform::Application {
 public:
  FakeApplication();
  ~FakeApplication() override;

  int run(std::function<void()> didFinishLaunching) override;
  void terminate() override { ++terminateCount_; }
  void setAccessoryMode() override { accessory_ = true; }
  void activate() override { ++activationCount_; }
  void setMainMenu(const platform::Menu& menu) override { mainMenu_ = menu; }
  void postToMainQueue(std::function<void()> task) override;
  std::unique_ptr<platform::Timer> scheduleTimer(double seconds,
                                                 std::function<void()> task) override;
  platform::Point pointerLocation() const override { return pointerLocation_; }
  platform::Rect workArea() const override { return workArea_; }
  std::filesystem::path executablePath() const override { return executablePath_; }
  // Empty until a test gives one: nothing a test did not ask for reaches a real folder.
  std::filesystem::path userConfigFolder() const override { return userConfigFolder_; }

  // ---- for tests ----
  // Calls the handler `run` was given, as the main loop does once it is up.
  void finishLaunching();
  bool wasRun() const { return runCount_ > 0; }

  // Runs queued tasks, and those they queue, until none is left; returns how many ran.
  int runPendingTasks();
  int pendingTaskCount() const { return static_cast<int>(tasks_.size()); }

  // Seconds since the fake clock started.
  double now() const { return now_; }
  void advance(double seconds);
  // Timers neither fired nor cancelled.
  int liveTimerCount() const;
  // When the next live timer falls due, if there is one.
  std::optional<double> nextTimerDue() const;

  bool terminated() const { return terminateCount_ > 0; }
  int terminateCount() const { return terminateCount_; }
  bool isAccessory() const { return accessory_; }
  int activationCount() const { return activationCount_; }
  // The last menu set, if any.
  const std::optional<platform::Menu>& mainMenu() const { return mainMenu_; }
  void setPointerLocation(platform::Point location) { pointerLocation_ = location; }
  // The whole screen of the fake windows until a test puts panels on it.
  void setWorkArea(platform::Rect area) { workArea_ = area; }
  void setExecutablePath(std::filesystem::path path) { executablePath_ = std::move(path); }
  void setUserConfigFolder(std::filesystem::path folder) { userConfigFolder_ = std::move(folder); }

  // One scheduled timer, shared with the Timer handed out for it.
  struct TimerEntry;

 private:
  std::shared_ptr<TimerEntry> nextDueTimer(double until) const;

  std::function<void()> didFinishLaunching_;
  int runCount_ = 0;
  int terminateCount_ = 0;
  bool accessory_ = false;
  int activationCount_ = 0;
  std::optional<platform::Menu> mainMenu_;
  platform::Point pointerLocation_;
  platform::Rect workArea_ = FakeWindow::kScreen;
  std::filesystem::path executablePath_ = "/usr/bin/wrenlight";
  std::filesystem::path userConfigFolder_;
  std::deque<std::function<void()>> tasks_;
  double now_ = 0;
  std::uint64_t nextTimerSequence_ = 0;
  std::vector<std::shared_ptr<TimerEntry>> timers_;
};

}  // namespace wrenlight::fake
