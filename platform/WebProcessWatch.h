#pragma once

#include <cstdint>
#include <optional>

namespace wrenlight::platform {

// Why the web process behind a view ended.
enum class WebProcessEnd {
  // We ended it: its page stopped answering while nobody could see it.
  Unresponsive,
  // The engine ended it for using more memory than it may.
  MemoryLimit,
  Crashed,
};

// What a view does about a page whose web process ended, once the view is shown.
enum class PageRecovery {
  None,
  // Loads the page again, as it was in the history.
  Reload,
  // Shows why the page is gone, in its place; the user reloads it when they want it back.
  ShowMessage,
};

// Watches the web process behind one web view: ends one whose page stops answering while the
// view is hidden, and decides how the view comes back after its process ended for any reason.
//
// A page is asked a trivial question (one its main thread answers without running anything of
// the page) while its view is hidden, one question at a time; the engine's own report of an
// unresponsive process counts as well. A page that
// has not answered for the whole grace period while the view has been hidden for as long is
// ended. While the view is shown nothing is ended: the user sees the page and decides.
//
// A page that ended while hidden is loaded again the next time the view is shown; one that
// ends again before the user loads anything is not loaded again by itself, which would only
// repeat the same ending each time, but shows a message with the reason instead. A page that
// ends while the user looks at it shows that message at once.
//
// Times are seconds on a monotonic clock. Free of any toolkit, so that it can be tested
// without one; the view tells it what happens and does what it answers.
class WebProcessWatch {
 public:
  struct Timing {
    // How long a hidden page may stay silent before its process is ended. Ten seconds: a page
    // that is busy for a few seconds (a large app starting, a long garbage collection on a
    // loaded machine) answers within it, and it is the usual limit browsers give a script
    // before offering to stop it; a page that spins burns at most that long after the user
    // looked away, and a user who closes and quickly reopens the view finds the page as left.
    double gracePeriod = 10;
    // How long after an answer the next question is asked, while the view stays hidden.
    // Each question wakes the page's process for one message, which costs nothing next to
    // what a page's own timers do; a page that starts spinning late is ended within this
    // plus the grace period.
    double probeInterval = 10;
  };

  enum class Step {
    None,
    // Ask the page the question whose id is `outstandingProbe()`.
    Probe,
    // End the page's process (which then reports `processEnded(Unresponsive)`).
    EndProcess,
  };

  WebProcessWatch() = default;
  explicit WebProcessWatch(Timing timing) : timing_(timing) {}

  // ---- what happened ----
  // The view came on screen. Answers what to do about a page that ended while it was hidden.
  PageRecovery viewShown();
  void viewHidden(double now);
  // A navigation started or committed in the view: it has a page (and a process) again, and a
  // question asked of the page it replaces may never be answered.
  void pageChanged(double now);
  // The user or the program asked for a load (not the reload this watch asked for): what
  // ended before is behind them, and the next ending counts as the first one again.
  void loadRequested();
  // The engine's own view of whether the process answers.
  void engineReportedResponsive(bool responsive, double now);
  // The page answered question `probe` (or failed it, which also takes a running page).
  void probeAnswered(std::uint64_t probe, double now);
  // The page opened a dialog of its own (alert, confirm, prompt) and waits for the user: it
  // cannot answer until the dialog is closed, but it has not hung. Until the view is shown,
  // or the page answers, it is not ended.
  void dialogOpened();
  // The page's process ended. Answers what to do at once (only while the view is shown).
  PageRecovery processEnded(WebProcessEnd reason);

  // ---- what to do ----
  // What the view should do now; call it after every event and at `nextDeadline()`.
  Step step(double now);
  // When `step` should be called next, if at all.
  std::optional<double> nextDeadline() const;

  bool isShown() const { return shown_; }
  // False between an ending and the next navigation.
  bool hasPage() const { return hasPage_; }
  // The question waiting for an answer, if any.
  std::optional<std::uint64_t> outstandingProbe() const;
  // Why the last process ended, while the view still waits to recover from it.
  std::optional<WebProcessEnd> pendingEnd() const { return pendingEnd_; }

 private:
  // Since when the page has been silent: the engine's report or the oldest unanswered
  // question, whichever came first.
  std::optional<double> silentSince() const;
  bool watching() const;

  Timing timing_;
  bool shown_ = false;
  double hiddenSince_ = 0;
  bool hasPage_ = false;
  bool waitingOnDialog_ = false;
  std::uint64_t lastProbe_ = 0;
  std::optional<double> probeSentAt_;
  double nextProbeAt_ = 0;
  std::optional<double> engineSilentSince_;
  std::optional<WebProcessEnd> pendingEnd_;
  int endingsInARow_ = 0;
};

}  // namespace wrenlight::platform
