/*
 * Hands out fake web views and keeps them, with their sites in a second list that must grow in
 * step with the first. Data removals are counted when asked for, whether or not their completion
 * is held back. Ending a hold does not run completions already waiting;
 * completeWebsiteDataRemoval() does.
 */
#include "tests/fake/FakeWebEngine.h"

#include "tests/fake/FakeWidgets.h"

namespace wrenlight::fake {

std::shared_ptr<platform::WebView> FakeWebEngine::makeWebView(const std::string& siteURL) {
  auto view = std::make_shared<FakeWebView>();
  webViews_.push_back(view);
  siteURLs_.push_back(siteURL);
  if (widgets_) {
    widgets_->remember(view);
  }
  return view;
}

std::shared_ptr<platform::WebView> FakeWebEngine::makeRelatedWebView(platform::WebView& opener) {
  std::shared_ptr<platform::WebView> view = makeWebView("");
  std::static_pointer_cast<FakeWebView>(view)->setRelatedTo(&opener);
  return view;
}

void FakeWebEngine::removeAllWebsiteData(std::function<void()> completion) {
  ++removalCount_;
  if (hold_) {
    held_.push_back(std::move(completion));
  } else if (completion) {
    completion();
  }
}

int FakeWebEngine::completeWebsiteDataRemoval() {
  // Taken out of held_ first, so a completion that asks for another removal during a hold queues
  // it for the next call and leaves this loop alone.
  std::vector<std::function<void()>> completions = std::move(held_);
  held_.clear();
  for (const auto& completion : completions) {
    if (completion) {
      completion();
    }
  }
  return static_cast<int>(completions.size());
}

}  // namespace wrenlight::fake
