/*
 * Creates the fake views behind the widget interface. Each factory goes through the private make
 * template, which builds the object, records a weak reference in made_ and returns it as the
 * platform type. The caller is left as the owner, so a view nobody keeps drops out of made(),
 * while madeCount() still counts it.
 */
#include "tests/fake/FakeWidgets.h"

namespace wrenlight::fake {

std::shared_ptr<platform::Label> FakeWidgets::makeLabel(std::string text) {
  return make<FakeLabel>(std::move(text));
}

std::shared_ptr<platform::TextField> FakeWidgets::makeTextField() {
  return make<FakeTextField>(false);
}

// Shares its class with makeTextField and differs only in the constructor flag, so
// made<FakeTextField>() returns both kinds, in the order they were made.
std::shared_ptr<platform::TextField> FakeWidgets::makeSearchField() {
  return make<FakeTextField>(true);
}

std::shared_ptr<platform::Button> FakeWidgets::makeButton(std::string title) {
  return make<FakeButton>(std::move(title));
}

std::shared_ptr<platform::CheckBox> FakeWidgets::makeCheckBox(std::string title) {
  return make<FakeCheckBox>(std::move(title));
}

std::shared_ptr<platform::PopUpButton> FakeWidgets::makePopUpButton() {
  return make<FakePopUpButton>();
}

std::shared_ptr<platform::Spinner> FakeWidgets::makeSpinner() {
  return make<FakeSpinner>();
}

std::shared_ptr<platform::ImageView> FakeWidgets::makeImageView() {
  return make<FakeImageView>();
}

std::shared_ptr<platform::Separator> FakeWidgets::makeSeparator() {
  return make<FakeSeparator>();
}

std::shared_ptr<platform::DragStrip> FakeWidgets::makeDragStrip(platform::Cursor cursor) {
  return make<FakeDragStrip>(cursor);
}

std::shared_ptr<platform::Stack> FakeWidgets::makeStack(platform::Orientation orientation) {
  return make<FakeStack>(orientation);
}

std::shared_ptr<platform::Grid> FakeWidgets::makeGrid() {
  return make<FakeGrid>();
}

std::shared_ptr<platform::Overlay> FakeWidgets::makeOverlay() {
  return make<FakeOverlay>();
}

std::shared_ptr<platform::Table> FakeWidgets::makeTable() {
  return make<FakeTable>();
}

}  // namespace wrenlight::fake
