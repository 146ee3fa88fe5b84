#pragma once

#include <memory>
#include <vector>

#include "platform/Views.h"
#include "tests/fake/FakeContainers.h"
#include "tests/fake/FakeControls.h"
#include "tests/fake/FakeTable.h"

namespace wrenlight::fake {

// Makes the fake views, and remembers (without keeping them alive) every one it made, so
// that a test can find a view wherever the controller put it.
class FakeWidgets : public platform::Widgets {
 public:
  std::shared_ptr<platform::Label> makeLabel(std::string text = {}) override;
  std::shared_ptr<platform::TextField> makeTextField() override;
  std::shared_ptr<platform::TextField> makeSearchField() override;
  std::shared_ptr<platform::Button> makeButton(std::string title = {}) override;
  std::shared_ptr<platform::CheckBox> makeCheckBox(std::string title = {}) override;
  std::shared_ptr<platform::PopUpButton> makePopUpButton() override;
  std::shared_ptr<platform::Spinner> makeSpinner() override;
  std::shared_ptr<platform::ImageView> makeImageView() override;
  std::shared_ptr<platform::Separator> makeSeparator() override;
  std::shared_ptr<platform::DragStrip> makeDragStrip(platform::Cursor cursor) override;
  std::shared_ptr<platform::Stack> makeStack(platform::Orientation orientation) override;
  std::shared_ptr<platform::Grid> makeGrid() override;
  std::shared_ptr<platform::Overlay> makeOverlay() override;
  std::shared_ptr<platform::Table> makeTable() override;
  // The height of the macOS controls the program was first drawn with.
  double regularControlHeight() override { return kRegularControlHeight; }
  static constexpr double kRegularControlHeight = 22;

  // The views of type T made so far that are still alive, oldest first.
  template <typename T = FakeView>
  std::vector<std::shared_ptr<T>> made() const {
    std::vector<std::shared_ptr<T>> views;
    for (const auto& weak : made_) {
      if (auto view = std::dynamic_pointer_cast<T>(weak.lock())) {
        views.push_back(std::move(view));
      }
    }
    return views;
  }
  int madeCount() const { return static_cast<int>(made_.size()); }

  // Views made elsewhere (the web engine's) are remembered here too.
  void remember(const std::shared_ptr<FakeView>& view) { made_.push_back(view); }

 private:
  template <typename T, typename... Args>
  std::shared_ptr<T> make(Args&&... args) {
    auto view = std::make_shared<T>(std::forward<Args>(args)...);
    made_.push_back(view);
    return view;
  }

  std::vector<std::weak_ptr<FakeView>> made_;
};

}  // namespace wrenlight::fake
