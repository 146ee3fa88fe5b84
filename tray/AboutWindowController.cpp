#include "tray/AboutWindowController.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "model/Translation.h"
#include "wrenlight/Version.h"

namespace wrenlight {

namespace {

constexpr std::string_view kAuthorLine = trNoop("Made by the Wrenlight developers");
constexpr std::string_view kRightsNotice =
    trNoop("Copyright \xC2\xA9 2026 The Wrenlight developers.\nAll rights reserved.");

}  // namespace

AboutWindowController::AboutWindowController(platform::Platform& platform,
                                             std::function<void()> visitWebsite) {
  platform::WindowStyle style;  // titled and closable
  window_ = platform.makeWindow(platform::Rect{{0, 0}, kContentSize}, style);
  window_->setTitle(trc("window title", "About"));
  window_->setLevel(platform::WindowLevel::Floating);
  window_->setContent(makeContent(platform, std::move(visitWebsite)));
}

std::shared_ptr<platform::View> AboutWindowController::makeContent(
    platform::Platform& platform, std::function<void()> visitWebsite) {
  platform::Widgets& widgets = platform.widgets();
  // One column, its rows centred across it, itself centred up and down in the window and
  // 20 points in from either side.
  auto stack = widgets.makeStack(platform::Orientation::Vertical);
  stack->setSpacing(10);
  stack->setAlignment(platform::Alignment::Center);

  auto icon = widgets.makeImageView();
  icon->setImage(platform.images().applicationIcon());
  icon->setFixedSize(80, 80);
  auto name = widgets.makeLabel("Wrenlight");
  name->setFont({18, platform::FontWeight::Bold});
  auto version = widgets.makeLabel(formatText(tr("Version %s"), {kVersionText}));
  version->setFont({12});
  version->setTextColor(platform::TextColor::SecondaryLabel);
  auto author = widgets.makeLabel(tr(kAuthorLine));
  author->setFont({12});
  auto website = widgets.makeButton(tr("Visit Website"));
  website->setStyle(platform::ButtonStyle::Link);
  website->setTextColor(platform::TextColor::Link);
  website->setFont({12, platform::FontWeight::Medium});
  website->setClickHandler(std::move(visitWebsite));
  auto rights = widgets.makeLabel(tr(kRightsNotice));
  rights->setFont({11});
  rights->setCentered(true);
  rights->setTextColor(platform::TextColor::SecondaryLabel);
  auto ok = widgets.makeButton(tr("OK"));
  ok->setStyle(platform::ButtonStyle::Rounded);
  ok->setFixedSize(100, std::nullopt);
  // The button belongs to the window, so it holds the window only weakly.
  ok->setClickHandler([weakWindow = std::weak_ptr<platform::Window>(window_)] {
    if (auto shown = weakWindow.lock()) {
      shown->close();
    }
  });

  for (const std::shared_ptr<platform::View>& view :
       std::initializer_list<std::shared_ptr<platform::View>>{icon, name, version, author, website,
                                                              rights, ok}) {
    stack->addArrangedView(view);
  }
  stack->setCustomSpacing(25, *rights);

  auto content = widgets.makeStack(platform::Orientation::Horizontal);
  content->setAlignment(platform::Alignment::Center);
  content->addArrangedView(stack, platform::StackItem{true, platform::Insets{0, 20, 0, 20}});
  content->setFrameSize(kContentSize);
  return content;
}

}  // namespace wrenlight
