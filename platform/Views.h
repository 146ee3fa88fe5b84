#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Graphics.h"

namespace wrenlight::platform {

class Window;

// Anything shown on screen. Views are shared between their creator and the container or
// window that shows them; a view shows in one place at a time.
class View {
 public:
  virtual ~View() = default;

  // A fixed width and/or height in points; absent: the view's natural size.
  virtual void setFixedSize(std::optional<double> width, std::optional<double> height) = 0;
  // The size the view has on screen now (or was last given, when it is not shown).
  virtual Size frameSize() const = 0;
  // Gives the view a size of its own; a container may still stretch it.
  virtual void setFrameSize(Size size) = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual bool isHidden() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
  virtual void setToolTip(std::string toolTip) = 0;
  virtual std::string toolTip() const = 0;
  // What a screen reader announces for the view. A control that shows its own title or text
  // is announced by it; one that shows only an image needs a name given here.
  virtual void setAccessibleName(std::string name) = 0;
  virtual std::string accessibleName() const = 0;
  // The detached or ordinary window this view is the content of (directly or inside it);
  // none while it is not in a window, and none in the popover.
  virtual Window* window() const = 0;
};

class Label : public virtual View {
 public:
  virtual void setText(std::string text) = 0;
  virtual std::string text() const = 0;
  virtual void setFont(Font font) = 0;
  virtual void setTextColor(TextColor color) = 0;
  virtual void setCentered(bool centered) = 0;
  // A text too long for the room the label is given ends in an ellipsis instead of asking for
  // room for all of it (a table cell's text, for one).
  virtual void setTruncatesTail(bool truncates) = 0;
  // Puts the text against the trailing edge of the room the label is given, as a row label
  // beside the control it names sits; false puts it back against the leading edge.
  virtual void setTrailingAligned(bool trailing) = 0;
  // Makes this label the one that names `view`: a screen reader reads it as the view's label.
  // The label holds the view only weakly.
  virtual void setLabelFor(const std::shared_ptr<View>& view) = 0;
};

// A single-line text field. It supports the editing commands (undo, redo, cut, copy, paste,
// select all) with their key equivalents.
class TextField : public virtual View {
 public:
  // The most characters (code points) a field holds: a GTK entry keeps no more than this (its
  // buffer counts in 16 bits) and cuts a longer text without a word. A dialog that shows a
  // stored value longer than this must not take the cut text back for the value.
  static constexpr std::size_t kMaximumLength = 65535;

  virtual void setText(std::string text) = 0;
  virtual std::string text() const = 0;
  virtual void setPlaceholder(std::string placeholder) = 0;
  virtual std::string placeholder() const = 0;
  virtual void setFont(Font font) = 0;
  virtual void setEditable(bool editable) = 0;
  // Return pressed in the field. Leaving the field does not fire it.
  virtual void setSubmitHandler(std::function<void()> handler) = 0;
  // Every change of the text by the user.
  virtual void setChangeHandler(std::function<void()> handler) = 0;
  // The user left the field for another control of its window. A window that loses the
  // keyboard as a whole (to another program, say) keeps its focused field, and this does not
  // run.
  virtual void setEndEditingHandler(std::function<void()> handler) = 0;
  virtual void focus() = 0;
};

enum class ButtonStyle {
  Rounded,  // a push button
  Toolbar,  // a small button in a toolbar row
  Link,     // borderless text drawn as a link
};

class Button : public virtual View {
 public:
  virtual void setTitle(std::string title) = 0;
  virtual std::string title() const = 0;
  // None: no image.
  virtual void setImage(std::shared_ptr<Image> image) = 0;
  virtual std::shared_ptr<Image> image() const = 0;
  virtual void setStyle(ButtonStyle style) = 0;
  virtual void setFont(Font font) = 0;
  virtual void setTextColor(TextColor color) = 0;
  virtual void setClickHandler(std::function<void()> handler) = 0;
};

class CheckBox : public virtual View {
 public:
  virtual void setTitle(std::string title) = 0;
  virtual std::string title() const = 0;
  virtual void setChecked(bool checked) = 0;
  virtual bool isChecked() const = 0;
  virtual void setToggleHandler(std::function<void()> handler) = 0;
};

// A button that shows one of a list of items and lets the user choose another.
class PopUpButton : public virtual View {
 public:
  virtual void setItems(std::vector<std::string> titles) = 0;
  virtual std::vector<std::string> items() const = 0;
  virtual void selectItem(int index) = 0;
  // -1 when the list is empty.
  virtual int selectedIndex() const = 0;
  virtual void setSelectionHandler(std::function<void()> handler) = 0;
};

// A small spinning wheel, shown only while it spins.
class Spinner : public virtual View {
 public:
  virtual void startAnimation() = 0;
  virtual void stopAnimation() = 0;
  virtual bool isAnimating() const = 0;
};

class ImageView : public virtual View {
 public:
  virtual void setImage(std::shared_ptr<Image> image) = 0;
  virtual std::shared_ptr<Image> image() const = 0;
};

class Separator : public virtual View {};

// A thin strip that shows a cursor and reports presses and drags of the primary button, with
// the pointer's position on the screen at each.
class DragStrip : public virtual View {
 public:
  virtual Cursor cursor() const = 0;
  virtual void setPressHandler(std::function<void(Point screenLocation)> handler) = 0;
  virtual void setDragHandler(std::function<void(Point screenLocation)> handler) = 0;
};

// ---- containers ----

struct Insets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

enum class Orientation { Horizontal, Vertical };
// Where a child sits across a stack (vertically in a horizontal stack, and so on).
enum class Alignment { Fill, Leading, Center, Trailing };

struct StackItem {
  // Takes the room the other children leave.
  bool expands = false;
  // Extra room on each side of the child.
  Insets margins;
};

// Children in a row or a column, in order.
class Stack : public virtual View {
 public:
  virtual void setSpacing(double spacing) = 0;
  virtual void setAlignment(Alignment alignment) = 0;
  virtual void setInsets(Insets insets) = 0;
  virtual void addArrangedView(std::shared_ptr<View> view, StackItem item = {}) = 0;
  // Room after `view` in place of the spacing.
  virtual void setCustomSpacing(double spacing, const View& after) = 0;
  virtual void removeAllArrangedViews() = 0;
  virtual std::vector<std::shared_ptr<View>> arrangedViews() const = 0;
};

// Where a grid cell's view sits in the room its column and row give it: filling it, or at
// one edge (Leading is the top vertically) or in the middle of it.
struct GridPlacement {
  Alignment horizontal = Alignment::Fill;
  Alignment vertical = Alignment::Fill;
  friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

// Children in rows and columns; each row lists its cells left to right.
class Grid : public virtual View {
 public:
  virtual void setRowSpacing(double spacing) = 0;
  virtual void setColumnSpacing(double spacing) = 0;
  // A cell that spans `columnSpan` columns; cells may be left empty by skipping columns.
  virtual void attach(std::shared_ptr<View> view, int column, int row, int columnSpan = 1,
                      GridPlacement placement = {}) = 0;
};

// Where an overlaid child sits on each axis.
struct OverlayPlacement {
  Alignment horizontal = Alignment::Fill;
  Alignment vertical = Alignment::Fill;
  Insets margins;
};

// One main child with further children laid over it, each placed against the edges; later
// children lie above earlier ones.
class Overlay : public virtual View {
 public:
  virtual void setMainView(std::shared_ptr<View> view, Insets margins = {}) = 0;
  virtual void addOverlaidView(std::shared_ptr<View> view, OverlayPlacement placement) = 0;
};

// A scrolling table of rows, with a header of titled columns. It asks its data source for
// one view per cell; a view it made earlier for the same column may be handed back for reuse.
class TableDataSource {
 public:
  virtual ~TableDataSource() = default;
  virtual int numberOfRows() = 0;
  virtual std::shared_ptr<View> viewForCell(std::string_view columnId, int row,
                                            std::shared_ptr<View> reusable) = 0;
};

class Table : public virtual View {
 public:
  virtual void addColumn(std::string id, std::string title, double width) = 0;
  virtual void setRowHeight(double height) = 0;
  // Held weakly: the table never keeps its data source alive.
  virtual void setDataSource(std::weak_ptr<TableDataSource> dataSource) = 0;
  virtual void reloadData() = 0;
  // -1 when no row is selected.
  virtual int selectedRow() const = 0;
  virtual void setDoubleClickHandler(std::function<void()> handler) = 0;
  // The row whose cell holds `view`, or -1.
  virtual int rowForView(const View& view) const = 0;
};

// Makes the widgets above.
class Widgets {
 public:
  virtual ~Widgets() = default;
  virtual std::shared_ptr<Label> makeLabel(std::string text = {}) = 0;
  virtual std::shared_ptr<TextField> makeTextField() = 0;
  virtual std::shared_ptr<TextField> makeSearchField() = 0;
  virtual std::shared_ptr<Button> makeButton(std::string title = {}) = 0;
  virtual std::shared_ptr<CheckBox> makeCheckBox(std::string title = {}) = 0;
  virtual std::shared_ptr<PopUpButton> makePopUpButton() = 0;
  virtual std::shared_ptr<Spinner> makeSpinner() = 0;
  virtual std::shared_ptr<ImageView> makeImageView() = 0;
  virtual std::shared_ptr<Separator> makeSeparator() = 0;
  virtual std::shared_ptr<DragStrip> makeDragStrip(Cursor cursor) = 0;
  virtual std::shared_ptr<Stack> makeStack(Orientation orientation) = 0;
  virtual std::shared_ptr<Grid> makeGrid() = 0;
  virtual std::shared_ptr<Overlay> makeOverlay() = 0;
  virtual std::shared_ptr<Table> makeTable() = 0;

  // How tall a one-line control (a push button, a text field) is on this desktop: the height
  // a label beside one takes to line up with it.
  virtual double regularControlHeight() = 0;
};

}  // namespace wrenlight::platform
