/*
 * Answers alerts and file panels from one queue of scripted answers, used strictly from the front,
 * so a test must script them in the order they will be shown. Whatever is shown is recorded first;
 * then either a hold at the front parks its completion, or an answer is taken, stored in the
 * record and passed to the completion. Held alerts and held panels wait in separate queues, each
 * released oldest first. A mismatch is reported as a test failure, but the completion still runs
 * with a fallback.
 */
#include "tests/fake/FakeDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wrenlight::fake {
namespace {

const char* nameOf(FakeDialogs::Kind kind) {
  switch (kind) {
    case FakeDialogs::Kind::Modal:
      return "alert";
    case FakeDialogs::Kind::Sheet:
      return "sheet";
    case FakeDialogs::Kind::SheetOverView:
      return "sheet over a view";
    case FakeDialogs::Kind::OpenPanel:
      return "open panel";
    case FakeDialogs::Kind::SavePanel:
      return "save panel";
  }
  // Reached only by a value outside the enumerators; the switch has no default case.
  return "dialog";
}

}  // namespace

void FakeDialogs::beginAlert(const platform::Alert& alert,
                             std::function<void(int response)> completion) {
  show({alert, Kind::Modal, nullptr, std::nullopt}, std::move(completion));
}

void FakeDialogs::beginSheet(const platform::Alert& alert, platform::Window& parent,
                             std::function<void(int response)> completion) {
  show({alert, Kind::Sheet, &parent, std::nullopt}, std::move(completion));
}

void FakeDialogs::beginSheetOverView(const platform::Alert& alert, platform::View& view,
                                     std::function<void(int response)> completion) {
  // The view goes in the last field, overView; parent stays null because no window is passed here.
  show({alert, Kind::SheetOverView, nullptr, std::nullopt, &view}, std::move(completion));
}

void FakeDialogs::show(ShownAlert shown, std::function<void(int response)> completion) {
  const size_t index = alerts_.size();
  // Answering may show more alerts, which move the ones kept: the answer reads its own copy.
  const platform::Alert alert = shown.alert;
  // Recorded before any answer is sought, so alerts() lists an outer alert ahead of those its
  // callbacks show.
  alerts_.push_back(std::move(shown));
  if (takeHold()) {
    heldSheets_.push_back({index, std::move(completion)});
    return;
  }
  const int response = answerAlert(alert);
  // Looked up by index because callbacks run by answerAlert may have grown alerts_ and moved its
  // elements. It is set before the completion, which can then find it in alerts().
  alerts_[index].response = response;
  if (completion) {
    completion(response);
  }
}

void FakeDialogs::runOpenPanel(const platform::FilePanel& panel,
                               std::function<void(std::optional<std::string> path)> completion) {
  runPanel(Kind::OpenPanel, panel, std::move(completion));
}

void FakeDialogs::runSavePanel(const platform::FilePanel& panel,
                               std::function<void(std::optional<std::string> path)> completion) {
  runPanel(Kind::SavePanel, panel, std::move(completion));
}

void FakeDialogs::runPanel(Kind kind, const platform::FilePanel& panel,
                           std::function<void(std::optional<std::string>)> completion) {
  const size_t index = panels_.size();
  panels_.push_back({panel, kind, std::nullopt});
  if (takeHold()) {
    heldPanels_.push_back({index, std::move(completion)});
    return;
  }
  std::optional<std::string> path = answerPanel(kind, panel);
  // Copied here, as the completion below takes the path by move.
  panels_[index].path = path;
  if (completion) {
    completion(std::move(path));
  }
}

bool FakeDialogs::takeHold() {
  // Only the front counts: a hold queued behind another answer waits until that answer is used.
  if (!script_.empty() && script_.front().type == Answer::Type::Hold) {
    script_.pop_front();
    return true;
  }
  return false;
}

int FakeDialogs::answerAlert(const platform::Alert& alert) {
  // Either way of scripting an alert will do. Any other entry at the front, such as a panel's
  // answer, stays in the script for its own turn.
  const bool scripted = !script_.empty() && (script_.front().type == Answer::Type::Alert ||
                                             script_.front().type == Answer::Type::AlertButton);
  if (!scripted) {
    ADD_FAILURE() << "no scripted answer for the alert \"" << alert.message << "\"";
    return platform::kFirstButtonResponse;
  }
  // Taken off the script before beforeAnswer runs, so that callback may show another alert or
  // queue more answers without meeting this one again.
  Answer answer = std::move(script_.front());
  script_.pop_front();
  if (answer.beforeAnswer) {
    answer.beforeAnswer(alert);
  }
  if (answer.type == Answer::Type::Alert) {
    return answer.response;
  }
  // The title must match exactly, and its position gives the response: with buttons "Save" and
  // "Cancel", "Cancel" is at index 1 and yields kFirstButtonResponse + 1. An unknown title has
  // still used up its answer.
  auto found = std::find(alert.buttons.begin(), alert.buttons.end(), answer.buttonTitle);
  if (found == alert.buttons.end()) {
    ADD_FAILURE() << "the alert \"" << alert.message << "\" has no button \"" << answer.buttonTitle
                  << "\"";
    return platform::kFirstButtonResponse;
  }
  return buttonResponse(static_cast<int>(found - alert.buttons.begin()));
}

std::optional<std::string> FakeDialogs::answerPanel(Kind kind, const platform::FilePanel& panel) {
  const Answer::Type wanted =
      kind == Kind::OpenPanel ? Answer::Type::OpenPanel : Answer::Type::SavePanel;
  if (script_.empty() || script_.front().type != wanted) {
    ADD_FAILURE() << "no scripted answer for the " << nameOf(kind) << " \"" << panel.title << "\"";
    // The same result as a scripted cancel; the reported failure tells them apart.
    return std::nullopt;
  }
  std::optional<std::string> path = std::move(script_.front().path);
  script_.pop_front();
  return path;
}

void FakeDialogs::answerNextAlert(int response,
                                  std::function<void(const platform::Alert&)> beforeAnswer) {
  script_.push_back({Answer::Type::Alert, response, {}, std::move(beforeAnswer), std::nullopt});
}

void FakeDialogs::answerNextAlertWith(std::string buttonTitle,
                                      std::function<void(const platform::Alert&)> beforeAnswer) {
  script_.push_back({Answer::Type::AlertButton, 0, std::move(buttonTitle), std::move(beforeAnswer),
                     std::nullopt});
}

void FakeDialogs::answerNextOpenPanel(std::optional<std::string> path) {
  script_.push_back({Answer::Type::OpenPanel, 0, {}, {}, std::move(path)});
}

void FakeDialogs::answerNextSavePanel(std::optional<std::string> path) {
  script_.push_back({Answer::Type::SavePanel, 0, {}, {}, std::move(path)});
}

void FakeDialogs::holdNextSheetOrPanel() {
  // A hold carries no answer and suits an alert or a panel alike; the result comes later from
  // completeHeldSheet or completeHeldPanel.
  script_.push_back({Answer::Type::Hold, 0, {}, {}, std::nullopt});
}

void FakeDialogs::completeHeldSheet(int response) {
  if (heldSheets_.empty()) {
    ADD_FAILURE() << "no sheet is held";
    return;
  }
  // Moved out and popped before the completion runs, so a completion that shows and holds another
  // alert, or completes the next held one, finds the queue consistent.
  HeldSheet held = std::move(heldSheets_.front());
  heldSheets_.pop_front();
  alerts_[held.alertIndex].response = response;
  if (held.completion) {
    held.completion(response);
  }
}

void FakeDialogs::completeHeldPanel(std::optional<std::string> path) {
  if (heldPanels_.empty()) {
    ADD_FAILURE() << "no panel is held";
    return;
  }
  HeldPanel held = std::move(heldPanels_.front());
  heldPanels_.pop_front();
  // The index stays valid because panels_ only ever grows; the path is stored before the
  // completion takes it.
  panels_[held.panelIndex].path = path;
  if (held.completion) {
    held.completion(std::move(path));
  }
}

}  // namespace wrenlight::fake
