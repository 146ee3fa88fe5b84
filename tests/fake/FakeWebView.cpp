/*
 * A web view without an engine: loads are recorded, and a test decides when pages arrive, titles
 * change or a page asks for something. URL, loading state and title each have their own observer
 * list, which the setters notify synchronously after storing the value. load() only records and
 * reports the address; completeLastLoad() or simulateNavigation() then plays the navigation and
 * adds it to the history.
 */
#include "tests/fake/FakeWebView.h"

#include <gtest/gtest.h>

#include "platform/Callbacks.h"

namespace wrenlight::fake {

// Shared with the observations, so that either may go first.
struct FakeWebView::Observers {
  std::map<int, std::function<void()>> byId;
  // Ids are never reused, so the check in notify() cannot take a new observer for one that has
  // ended.
  int nextId = 0;

  void notify() const {
    // A copy: an observer may end its own or another observation.
    const auto current = byId;
    for (const auto& [id, changed] : current) {
      // Looked up again in the live map, because an earlier observer in this round may have ended
      // this one. Observers added during the round are not in the copy and first hear of the next
      // change.
      if (byId.contains(id) && changed) {
        changed();
      }
    }
  }
};

namespace {

// Ends the observation when destroyed. The weak pointer lets it outlive the web view, in which
// case there is nothing left to erase.
class FakeObservation : public platform::Observation {
 public:
  FakeObservation(std::weak_ptr<FakeWebView::Observers> observers, int id)
      : observers_(std::move(observers)), id_(id) {}
  ~FakeObservation() override {
    if (auto observers = observers_.lock()) {
      observers->byId.erase(id_);
    }
  }

 private:
  std::weak_ptr<FakeWebView::Observers> observers_;
  int id_;
};

std::unique_ptr<platform::Observation> observe(const std::shared_ptr<FakeWebView::Observers>& to,
                                               std::function<void()> changed) {
  const int id = to->nextId++;
  to->byId.emplace(id, std::move(changed));
  return std::make_unique<FakeObservation>(to, id);
}

}  // namespace

FakeWebView::FakeWebView()
    : urlObservers_(std::make_shared<Observers>()),
      loadingObservers_(std::make_shared<Observers>()),
      titleObservers_(std::make_shared<Observers>()) {}

void FakeWebView::load(const std::string& url, double timeoutSeconds) {
  loads_.push_back({url, timeoutSeconds, nullptr});
  // Like the real engine, the view reports the requested address as soon as it is asked to
  // load it, long before the page arrives.
  reportURL(url);
}

void FakeWebView::loadPageRequest(const platform::NewWindowRequest& request,
                                  double timeoutSeconds) {
  // The request object is kept with the load, so a test can compare it with the one
  // requestNewWindow() returned and tell that this very request was loaded.
  loads_.push_back({request.url, timeoutSeconds, request.request});
  reportURL(request.url);
}

void FakeWebView::goBack() {
  // Counted even when there is no page to go back to.
  ++backCount_;
  if (canGoBack()) {
    navigateInHistory(historyIndex_ - 1);
  }
}

void FakeWebView::goForward() {
  ++forwardCount_;
  if (canGoForward()) {
    navigateInHistory(historyIndex_ + 1);
  }
}

void FakeWebView::stopLoading() {
  ++stopCount_;
  // Loading observers hear of a stop only if something was loading.
  if (loading_) {
    setLoading(false);
  }
}

std::unique_ptr<platform::Observation> FakeWebView::observeURL(std::function<void()> changed) {
  return observe(urlObservers_, std::move(changed));
}

std::unique_ptr<platform::Observation> FakeWebView::observeLoading(std::function<void()> changed) {
  return observe(loadingObservers_, std::move(changed));
}

std::unique_ptr<platform::Observation> FakeWebView::observeTitle(std::function<void()> changed) {
  return observe(titleObservers_, std::move(changed));
}

std::optional<std::string> FakeWebView::lastLoadedURL() const {
  if (loads_.empty()) {
    return std::nullopt;
  }
  return loads_.back().url;
}

int FakeWebView::urlObserverCount() const {
  return static_cast<int>(urlObservers_->byId.size());
}

int FakeWebView::loadingObserverCount() const {
  return static_cast<int>(loadingObservers_->byId.size());
}

int FakeWebView::titleObserverCount() const {
  return static_cast<int>(titleObservers_->byId.size());
}

void FakeWebView::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  titleObservers_->notify();
}

void FakeWebView::reportURL(std::optional<std::string> url) {
  url_ = std::move(url);
  urlObservers_->notify();
}

// Notifies even when the value stays the same, as reportURL() and setTitle() do.
void FakeWebView::setLoading(bool loading) {
  loading_ = loading;
  loadingObservers_->notify();
}

void FakeWebView::finishNavigation() {
  platform::callHandler(navigationFinished_);
}

void FakeWebView::simulateNavigation(const std::string& url) {
  // A new page drops everything ahead of the current one: with a, b, c and the index at 0, going
  // to d leaves a, d and the index at 1. An empty history is skipped because resize() would add a
  // blank entry to it.
  if (!history_.empty()) {
    history_.resize(historyIndex_ + 1);
  }
  history_.push_back(url);
  historyIndex_ = history_.size() - 1;
  runNavigation(url);
}

void FakeWebView::completeLastLoad() {
  if (loads_.empty()) {
    ADD_FAILURE() << "the web view was never asked to load anything";
    return;
  }
  // The load stays recorded, so a second call navigates to the same address again and adds another
  // history entry.
  simulateNavigation(loads_.back().url);
}

std::shared_ptr<const platform::PageRequest> FakeWebView::requestNewWindow(std::string url) {
  platform::NewWindowRequest request;
  request.url = std::move(url);
  return requestNewWindow(std::move(request)).request;
}

// Every call makes a new request object, replacing any the caller put in, so that its identity
// marks this one request. Without a handler the answer carries only that object.
FakeWebView::NewWindowAnswer FakeWebView::requestNewWindow(platform::NewWindowRequest request) {
  NewWindowAnswer answer;
  answer.request = std::make_shared<const platform::PageRequest>();
  request.request = answer.request;
  if (newWindow_) {
    // A copy, as the engine calls it: the handler may replace itself.
    const auto handler = newWindow_;
    answer.view = handler(request);
  }
  return answer;
}

void FakeWebView::navigateInHistory(size_t index) {
  // Moved before the navigation runs, so observers already see the new position. Entries ahead are
  // kept, unlike in simulateNavigation().
  historyIndex_ = index;
  runNavigation(history_[index]);
}

// The order is what observers depend on: the URL changes while the view is loading, and the
// finished handler runs last, with the new URL in place and loading over.
void FakeWebView::runNavigation(const std::string& url) {
  setLoading(true);
  reportURL(url);
  setLoading(false);
  finishNavigation();
}

std::shared_ptr<FakeWebView::Request> FakeWebView::requestPermission(
    std::vector<PermissionKind> kinds) {
  auto request = std::make_shared<Request>(std::move(kinds));
  // With no handler to decide, the request is denied at once, so the caller gets it back already
  // answered.
  if (permissionRequest_) {
    permissionRequest_(request);
  } else {
    request->deny();
  }
  return request;
}

std::shared_ptr<FakeWebView::Notification> FakeWebView::showNotification(std::string title,
                                                                         std::string body) {
  auto notification = std::make_shared<Notification>(std::move(title), std::move(body));
  if (notification_) {
    notification_(notification);
  }
  return notification;
}

}  // namespace wrenlight::fake
