#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Windows.h"

namespace wrenlight::fake {

// The response of the alert button at `index` (0: the first, default one).
constexpr int buttonResponse(int index) {
  return platform::kFirstButtonResponse + index;
}

// Alerts and file panels answered from a script. Each alert or panel shown takes the next
// scripted answer; one of the wrong kind, or none at all, fails the test (an alert is then
// answered with its first button, a panel is cancelled). Alerts, sheets and panels complete
// before the call returns, unless the answer says to hold them: then their completion waits
// for completeHeldSheet / completeHeldPanel, and one never completed is never answered, as
// on the desktop when the program quits with it open.
class FakeDialogs : public platform::Dialogs {
 public:
  enum class Kind { Modal, Sheet, SheetOverView, OpenPanel, SavePanel };

  struct ShownAlert {
    platform::Alert alert;
    // Modal: an alert on its own (beginAlert).
    Kind kind = Kind::Modal;
    // The window a sheet was attached to; null for alerts on their own.
    platform::Window* parent = nullptr;
    // The answer it got; none while held.
    std::optional<int> response;
    // The view a sheet over a view was shown over.
    platform::View* overView = nullptr;
  };

  struct ShownPanel {
    platform::FilePanel panel;
    Kind kind = Kind::OpenPanel;
    std::optional<std::string> path;
  };

  void beginAlert(const platform::Alert& alert,
                  std::function<void(int response)> completion) override;
  void beginSheet(const platform::Alert& alert, platform::Window& parent,
                  std::function<void(int response)> completion) override;
  // Scripted like a sheet; kDismissedResponse stands for Escape.
  void beginSheetOverView(const platform::Alert& alert, platform::View& view,
                          std::function<void(int response)> completion) override;
  void runOpenPanel(const platform::FilePanel& panel,
                    std::function<void(std::optional<std::string> path)> completion) override;
  void runSavePanel(const platform::FilePanel& panel,
                    std::function<void(std::optional<std::string> path)> completion) override;

  // ---- the script ----
  // The next alert (on its own or a sheet) gets `response`; `beforeAnswer` runs first, with the
  // alert as shown, and may fill in its accessory view as the user would.
  void answerNextAlert(int response, std::function<void(const platform::Alert&)> beforeAnswer = {});
  // The same, by the title of the button the user clicks.
  void answerNextAlertWith(std::string buttonTitle,
                           std::function<void(const platform::Alert&)> beforeAnswer = {});
  // None: the user cancels.
  void answerNextOpenPanel(std::optional<std::string> path);
  void answerNextSavePanel(std::optional<std::string> path);
  // The next alert, sheet or panel stays up until the test completes it.
  void holdNextSheetOrPanel();
  // Completes the oldest held alert or sheet, or the oldest held panel.
  void completeHeldSheet(int response);
  void completeHeldPanel(std::optional<std::string> path);
  int heldCount() const { return static_cast<int>(heldSheets_.size() + heldPanels_.size()); }
  int unusedAnswerCount() const { return static_cast<int>(script_.size()); }

  // ---- what was shown ----
  const std::vector<ShownAlert>& alerts() const { return alerts_; }
  const std::vector<ShownPanel>& panels() const { return panels_; }

 private:
  struct Answer {
    enum class Type { Alert, AlertButton, OpenPanel, SavePanel, Hold } type;
    int response = 0;
    std::string buttonTitle;
    std::function<void(const platform::Alert&)> beforeAnswer;
    std::optional<std::string> path;
  };
  struct HeldSheet {
    size_t alertIndex;
    std::function<void(int)> completion;
  };
  struct HeldPanel {
    size_t panelIndex;
    std::function<void(std::optional<std::string>)> completion;
  };

  // Takes a hold, when one is next.
  bool takeHold();
  // Keeps `shown`, and answers it now or, while held, when released.
  void show(ShownAlert shown, std::function<void(int response)> completion);
  int answerAlert(const platform::Alert& alert);
  std::optional<std::string> answerPanel(Kind kind, const platform::FilePanel& panel);
  void runPanel(Kind kind, const platform::FilePanel& panel,
                std::function<void(std::optional<std::string>)> completion);

  std::deque<Answer> script_;
  std::vector<ShownAlert> alerts_;
  std::vector<ShownPanel> panels_;
  std::deque<HeldSheet> heldSheets_;
  std::deque<HeldPanel> heldPanels_;
};

}  // namespace wrenlight::fake
