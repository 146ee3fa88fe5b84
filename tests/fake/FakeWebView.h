#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Callbacks.h"
#include "platform/Web.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// A web view that loads nothing by itself. It records what it was asked; the test plays the
// engine's part: reporting addresses, the loading state, finished navigations and requests
// for new windows, or a whole navigation with a browser's history (simulateNavigation).
// Every report runs the observers, whether or not the value changed.
class FakeWebView : public platform::WebView, public FakeView {
 public:
  // A permission request the test made as the page; it records its answer.
  class Request : public platform::PermissionRequest {
   public:
    explicit Request(std::vector<PermissionKind> kinds) : kinds_(std::move(kinds)) {}
    std::vector<PermissionKind> kinds() const override { return kinds_; }
    void allow() override { answer(true); }
    void deny() override { answer(false); }
    // None while unanswered.
    std::optional<bool> answer() const { return answer_; }
    int answerCount() const { return answerCount_; }

   private:
    void answer(bool allowed) {
      answer_ = allowed;
      ++answerCount_;
    }
    std::vector<PermissionKind> kinds_;
    std::optional<bool> answer_;
    int answerCount_ = 0;
  };

  // A notification the test showed as the page; it records what the program told the page.
  class Notification : public platform::PageNotification {
   public:
    Notification(std::string title, std::string body)
        : title_(std::move(title)), body_(std::move(body)) {}
    std::string title() const override { return title_; }
    std::string body() const override { return body_; }
    void clicked() override { ++clickCount_; }
    void close() override { ++closeCount_; }
    void setClosedHandler(std::function<void()> handler) override {
      closedHandler_ = std::move(handler);
    }
    // The page closes it (its close()).
    void closeFromPage() {
      if (auto handler = std::exchange(closedHandler_, {})) {
        handler();
      }
    }
    int clickCount() const { return clickCount_; }
    int closeCount() const { return closeCount_; }

   private:
    std::string title_;
    std::string body_;
    int clickCount_ = 0;
    int closeCount_ = 0;
    std::function<void()> closedHandler_;
  };

  struct Load {
    std::string url;
    double timeoutSeconds = 0;
    // The page's request that was loaded; none for a load of an address.
    std::shared_ptr<const platform::PageRequest> request;
  };

  FakeWebView();

  void setCustomUserAgent(std::string agent) override { agent_ = std::move(agent); }
  std::string customUserAgent() const override { return agent_; }
  void load(const std::string& url, double timeoutSeconds) override;
  // Recorded with its request; reports the request's address at once.
  void loadPageRequest(const platform::NewWindowRequest& request, double timeoutSeconds) override;
  // Counted; with history to go to, navigate there (see simulateNavigation).
  void goBack() override;
  void goForward() override;
  // Counted only.
  void reload() override { ++reloadCount_; }
  // Counted; a page that is loading stops (reported as not loading).
  void stopLoading() override;
  void pauseAllMediaPlayback() override { ++pauseCount_; }
  // Counted only.
  void focus() override { ++focusCount_; }

  std::optional<std::string> url() const override { return url_; }
  std::optional<std::string> title() const override { return title_; }
  bool isLoading() const override { return loading_; }
  bool canGoBack() const override { return historyIndex_ > 0; }
  bool canGoForward() const override { return historyIndex_ + 1 < history_.size(); }

  [[nodiscard]] std::unique_ptr<platform::Observation> observeURL(
      std::function<void()> changed) override;
  [[nodiscard]] std::unique_ptr<platform::Observation> observeLoading(
      std::function<void()> changed) override;
  [[nodiscard]] std::unique_ptr<platform::Observation> observeTitle(
      std::function<void()> changed) override;
  void setNavigationFinishedHandler(std::function<void()> handler) override {
    navigationFinished_ = std::move(handler);
  }
  void setNewWindowHandler(
      std::function<std::shared_ptr<platform::WebView>(const platform::NewWindowRequest&)> handler)
      override {
    newWindow_ = std::move(handler);
  }
  void setPermissionRequestHandler(
      std::function<void(std::shared_ptr<platform::PermissionRequest>)> handler) override {
    permissionRequest_ = std::move(handler);
  }
  void setNotificationHandler(
      std::function<void(std::shared_ptr<platform::PageNotification>)> handler) override {
    notification_ = std::move(handler);
  }
  void setReadyToShowHandler(std::function<void()> handler) override {
    readyToShow_ = std::move(handler);
  }
  void setCloseHandler(std::function<void()> handler) override { close_ = std::move(handler); }

  // ---- what it was asked ----
  // Each load also reports its address at once, as the engine does.
  const std::vector<Load>& loads() const { return loads_; }
  std::optional<std::string> lastLoadedURL() const;
  int backCount() const { return backCount_; }
  int forwardCount() const { return forwardCount_; }
  int reloadCount() const { return reloadCount_; }
  int stopCount() const { return stopCount_; }
  int pauseCount() const { return pauseCount_; }
  int focusCount() const { return focusCount_; }
  int urlObserverCount() const;
  int loadingObserverCount() const;
  int titleObserverCount() const;
  // The view whose page opened this one's, for a view made for a new window.
  const platform::WebView* relatedTo() const { return relatedTo_; }
  void setRelatedTo(const platform::WebView* opener) { relatedTo_ = opener; }

  // ---- playing the engine ----
  void reportURL(std::optional<std::string> url);
  void setLoading(bool loading);
  void finishNavigation();
  void setTitle(std::optional<std::string> title);
  // A navigation to `url` as a browser does it: loading starts, the address changes, loading
  // ends, the navigation finishes. It becomes the newest history entry (dropping any forward
  // entries).
  void simulateNavigation(const std::string& url);
  // The navigation the last load asked for; fails the test when nothing was loaded.
  void completeLastLoad();
  // Hands the new-window handler a request for `url` and returns that request's handle.
  std::shared_ptr<const platform::PageRequest> requestNewWindow(std::string url);
  struct NewWindowAnswer {
    std::shared_ptr<const platform::PageRequest> request;
    // The view the handler answered with, none for no window.
    std::shared_ptr<platform::WebView> view;
  };
  // Hands the handler `request`, given a request handle of its own.
  NewWindowAnswer requestNewWindow(platform::NewWindowRequest request);
  // For a view made for a new window: the engine has its page ready to be shown.
  void becomeReadyToShow() { platform::callHandler(readyToShow_); }
  // The page calls window.close().
  void closeFromPage() { platform::callHandler(close_); }
  const std::vector<std::string>& history() const { return history_; }
  // The page asks for `kinds`; a request nobody handles is refused, as the engine does.
  std::shared_ptr<Request> requestPermission(std::vector<PermissionKind> kinds);
  // The page shows a notification; none comes back when nobody takes it.
  std::shared_ptr<Notification> showNotification(std::string title, std::string body);

  // The observers of one value, shared with the observations handed out for them.
  struct Observers;

 private:
  void navigateInHistory(size_t index);
  void runNavigation(const std::string& url);

  std::string agent_;
  std::vector<Load> loads_;
  std::optional<std::string> url_;
  std::optional<std::string> title_;
  bool loading_ = false;
  std::vector<std::string> history_;
  size_t historyIndex_ = 0;
  int backCount_ = 0;
  int forwardCount_ = 0;
  int reloadCount_ = 0;
  int stopCount_ = 0;
  int pauseCount_ = 0;
  int focusCount_ = 0;
  std::shared_ptr<Observers> urlObservers_;
  std::shared_ptr<Observers> loadingObservers_;
  std::shared_ptr<Observers> titleObservers_;
  std::function<void()> navigationFinished_;
  std::function<std::shared_ptr<platform::WebView>(const platform::NewWindowRequest&)> newWindow_;
  std::function<void()> readyToShow_;
  std::function<void()> close_;
  const platform::WebView* relatedTo_ = nullptr;
  std::function<void(std::shared_ptr<platform::PermissionRequest>)> permissionRequest_;
  std::function<void(std::shared_ptr<platform::PageNotification>)> notification_;
};

}  // namespace wrenlight::fake
