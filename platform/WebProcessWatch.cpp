#include "platform/WebProcessWatch.h"

#include <algorithm>

namespace wrenlight::platform {

PageRecovery WebProcessWatch::viewShown() {
  shown_ = true;
  // The user sees the page's dialog now and can answer it or leave it; either way it no
  // longer stands for a page waiting on someone who cannot see it.
  waitingOnDialog_ = false;
  if (!pendingEnd_) {
    return PageRecovery::None;
  }
  pendingEnd_.reset();
  // Loading the page again once gives back what the user left; a page that ended again
  // since would only end again, so from the second ending on the user decides.
  return endingsInARow_ <= 1 ? PageRecovery::Reload : PageRecovery::ShowMessage;
}

void WebProcessWatch::viewHidden(double now) {
  shown_ = false;
  hiddenSince_ = now;
  if (!probeSentAt_) {
    nextProbeAt_ = now;
  }
}

void WebProcessWatch::pageChanged(double now) {
  hasPage_ = true;
  pendingEnd_.reset();
  // With a new page the process may have changed too: a question left with the old one
  // proves nothing either way. The next one waits an interval, as a new process may still be
  // starting (a sandboxed one takes seconds on a busy machine) and a page is busy loading.
  probeSentAt_.reset();
  nextProbeAt_ = now + timing_.probeInterval;
}

void WebProcessWatch::loadRequested() {
  endingsInARow_ = 0;
  pendingEnd_.reset();
}

void WebProcessWatch::engineReportedResponsive(bool responsive, double now) {
  if (responsive) {
    engineSilentSince_.reset();
  } else if (!engineSilentSince_) {
    engineSilentSince_ = now;
  }
}

void WebProcessWatch::probeAnswered(std::uint64_t probe, double now) {
  if (!probeSentAt_ || probe != lastProbe_) {
    // An answer to a question that was given up on, from a page that has gone since.
    return;
  }
  probeSentAt_.reset();
  nextProbeAt_ = now + timing_.probeInterval;
  waitingOnDialog_ = false;
  // The page answers: an older report of the engine that it did not is out of date, even if
  // the engine has not checked again yet.
  engineSilentSince_.reset();
}

void WebProcessWatch::dialogOpened() {
  waitingOnDialog_ = true;
}

PageRecovery WebProcessWatch::processEnded(WebProcessEnd reason) {
  hasPage_ = false;
  probeSentAt_.reset();
  engineSilentSince_.reset();
  waitingOnDialog_ = false;
  ++endingsInARow_;
  if (shown_) {
    // Loading it again in front of the user could repeat the ending over and over (a page that
    // outgrows its memory each time); the user sees why and reloads when they want to.
    pendingEnd_.reset();
    return PageRecovery::ShowMessage;
  }
  pendingEnd_ = reason;
  return PageRecovery::None;
}

bool WebProcessWatch::watching() const {
  return hasPage_ && !shown_;
}

std::optional<double> WebProcessWatch::silentSince() const {
  if (probeSentAt_ && engineSilentSince_) {
    return std::min(*probeSentAt_, *engineSilentSince_);
  }
  return probeSentAt_ ? probeSentAt_ : engineSilentSince_;
}

std::optional<std::uint64_t> WebProcessWatch::outstandingProbe() const {
  if (!probeSentAt_) {
    return std::nullopt;
  }
  return lastProbe_;
}

WebProcessWatch::Step WebProcessWatch::step(double now) {
  if (!watching()) {
    return Step::None;
  }
  if (!waitingOnDialog_) {
    if (const std::optional<double> since = silentSince();
        since && now >= std::max(*since, hiddenSince_) + timing_.gracePeriod) {
      return Step::EndProcess;
    }
  }
  if (!probeSentAt_ && now >= nextProbeAt_) {
    probeSentAt_ = now;
    ++lastProbe_;
    return Step::Probe;
  }
  return Step::None;
}

std::optional<double> WebProcessWatch::nextDeadline() const {
  if (!watching()) {
    return std::nullopt;
  }
  std::optional<double> deadline;
  if (!probeSentAt_) {
    deadline = nextProbeAt_;
  }
  if (!waitingOnDialog_) {
    if (const std::optional<double> since = silentSince()) {
      const double end = std::max(*since, hiddenSince_) + timing_.gracePeriod;
      deadline = deadline ? std::min(*deadline, end) : end;
    }
  }
  return deadline;
}

}  // namespace wrenlight::platform
