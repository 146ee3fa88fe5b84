// Shows a sample of every widget of the GTK backend in one window, a popover and alerts,
// for looking at them on a virtual desktop and for the end-to-end tests.
//
//   widgets_demo <data folder>      the program's data folder (its icons)
//
// Each line on stdout is one event, flushed at once:
//   READY                        the window is up
//   CHANGED <text> / SUBMIT <text>   the text field was edited by the user / Return
//   SEARCH <text>                the search field was edited
//   CLICK <title> / TOGGLE <0|1> / SELECT <index> / DOUBLE-CLICK <row>
//   PRESS <x> <y> / DRAG <x> <y>   the drag strip, in screen coordinates
//   POPOVER-CLOSED <count>       the popover reported a close (count of closes so far)
//   ALERT <response> / SHEET <response> / PANEL <path>|-
//   FRAME <x> <y> <w> <h>        a window's outer frame on the screen
//   TEXT <text> / WINDOW-OF <field> <popover field>   (1: a window, 0: none)
//   MENU <title>                 a main-menu action ran
//   OK <command> / ERROR <text>
// Commands on stdin, one a line:
//   popover <x> <y> [<w> <h>]   shows the popover anchored to that rectangle
//   popover-size <w> <h>   close-popover   popover-frame   popover-focus
//   alert [buttons...]   sheet   open-panel   save-panel
//   frame   set-frame <x> <y> <w> <h>   center   close-window   show-window
//   text   set-text <text>   focus   window-of   activate   quit
//   menu on|off            with or without the main menu's key equivalents

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Views.h"
#include "platform/Windows.h"
#include "platform/gtk/app/DesktopApplication.h"
#include "platform/gtk/services/DesktopImages.h"
#include "platform/gtk/widgets/DesktopWidgets.h"
#include "platform/gtk/windows/DesktopDialogs.h"
#include "platform/gtk/windows/DesktopPopover.h"
#include "platform/gtk/windows/DesktopWindow.h"

namespace {

namespace platform = wrenlight::platform;
namespace gtk = wrenlight::gtk;

// Adds the newline itself, so callers pass the line without one. Stdout into a pipe is buffered in
// blocks; without the flush a reader waiting for an event would not see it until the buffer
// filled.
void emit(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Stream formatting drops needless decimals: a rectangle at 80, 60 of 660 by 600 comes out as "80
// 60 660 600", where std::to_string would give "80.000000".
std::string describe(const platform::Rect& rect) {
  std::ostringstream out;
  out << rect.origin.x << ' ' << rect.origin.y << ' ' << rect.size.width << ' ' << rect.size.height;
  return out.str();
}

// Two parallel lists make up the rows. The row count comes from names_ alone and the same index is
// used in both, so a name added without an address would read past the end of addresses_.
class SampleRows : public platform::TableDataSource {
 public:
  explicit SampleRows(platform::Widgets& widgets) : widgets_(widgets) {}

  int numberOfRows() override { return static_cast<int>(names_.size()); }

  // A dynamic cast of a null pointer gives null too, so one test covers both "nothing to reuse"
  // and "the offered view is not a label". The row is not range-checked; it must lie between 0 and
  // numberOfRows() - 1.
  std::shared_ptr<platform::View> viewForCell(std::string_view column, int row,
                                              std::shared_ptr<platform::View> reusable) override {
    auto label = std::dynamic_pointer_cast<platform::Label>(reusable);
    if (!label) {
      label = widgets_.makeLabel();
    }
    const auto index = static_cast<std::size_t>(row);
    label->setText(column == "name" ? names_[index] : addresses_[index]);
    if (column == "address") {
      label->setTextColor(platform::TextColor::SecondaryLabel);
    }
    return label;
  }

 private:
  // A reference, not a copy: the factory must outlive the rows. In Demo, widgets_ is declared
  // before rows_ and is therefore destroyed after it.
  platform::Widgets& widgets_;
  std::vector<std::string> names_{"Weather", "Mail", "Notes"};
  std::vector<std::string> addresses_{"https://weather.example/", "https://mail.example/",
                                      "https://notes.example/"};
};

// Builds all of its interface in the constructor, shows it in start() once the loop is up, and
// then runs one command() per input line. Many handlers capture `this`, so an instance must stay
// at one address and outlive every callback its widgets can still make.
class Demo {
 public:
  // The icons must be ready before the body runs, as buildWindow() asks images_ for them. The
  // popover and the menu do not use each other or the window, so their order is free.
  explicit Demo(const std::string& dataFolder) : images_(dataFolder) {
    buildWindow();
    buildPopover();
    buildMenu();
  }

  void start() {
    window_->makeKeyAndOrderFront();
    emit("READY");
  }

  // Splits off the first word and lets each branch read its own arguments from the same stream.
  // Known commands fall through to the single OK line at the end, after whatever they printed
  // themselves: "text" gives "TEXT ..." and then "OK text".
  void command(const std::string& line) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    if (name == "popover") {
      double x = 0, y = 0, w = 0, h = 0;
      in >> x >> y;
      // The size counts only as a pair. "popover 100 40 20" reads w as 20 but finds no h, so both
      // go back to 0 and the anchor is the bare point 100, 40.
      if (!(in >> w >> h)) {
        w = h = 0;
      }
      popover_->show({{{x, y}, {w, h}}});
    } else if (name == "popover-size") {
      double w = 0, h = 0;
      in >> w >> h;
      popover_->setContentSize({w, h});
    } else if (name == "close-popover") {
      popover_->close();
    } else if (name == "popover-frame") {
      // There is no GdkWindow until the widget is realized, and a hidden popover has no frame
      // worth reporting. In both cases the zeroed rectangle stays and the line reads "FRAME 0 0 0
      // 0".
      GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(popover_->gtkWindow()));
      GdkRectangle frame{};
      if (window && popover_->isShown()) {
        gdk_window_get_frame_extents(window, &frame);
      }
      // The integers are cast because braces do not accept a narrowing conversion from a
      // non-constant int to double.
      emit("FRAME " +
           describe({{static_cast<double>(frame.x), static_cast<double>(frame.y)},
                     {static_cast<double>(frame.width), static_cast<double>(frame.height)}}));
    } else if (name == "popover-focus") {
      // The popover is made key before its field takes the focus, since a focused field in a
      // window without the keyboard would get no typing.
      popover_->makeKey();
      popoverField_->focus();
    } else if (name == "alert") {
      // A local that is gone by the time the posted task runs, hence the capture by copy below. A
      // reader therefore sees "OK alert" first and "ALERT <response>" later, once somebody has
      // answered.
      platform::Alert alert;
      alert.message = "Remove the bookmark “Weather”?";
      alert.informativeText = "Its page and settings are removed too.";
      std::string button;
      // Words are split at blanks: "alert Yes No" gives two buttons, and a title of two words
      // cannot be asked for. With no words at all the default pair is used.
      while (in >> button) {
        alert.buttons.push_back(button);
      }
      if (alert.buttons.empty()) {
        alert.buttons = {"Remove", "Cancel"};
      }
      alert.style = platform::AlertStyle::Critical;
      // Each alert gets a new check box, so a tick set in one does not show up in the next.
      accessory_ = widgets_.makeCheckBox("Do not ask again");
      alert.accessoryView = accessory_;
      // After this command has returned, so that the next commands are read meanwhile.
      application_.postToMainQueue(
          [this, alert] { emit("ALERT " + std::to_string(dialogs_.runModal(alert))); });
    } else if (name == "sheet") {
      platform::Alert alert;
      alert.message = "The page could not be opened.";
      alert.buttons = {"OK"};
      // The response arrives through the callback instead of a return value, so nothing has to be
      // posted here as for the alert.
      dialogs_.beginSheet(alert, *window_,
                          [](int response) { emit("SHEET " + std::to_string(response)); });
    } else if (name == "open-panel" || name == "save-panel") {
      platform::FilePanel panel;
      panel.title = name == "open-panel" ? "Import Bookmarks" : "Export Bookmarks";
      panel.proposedName = "Bookmarks";
      // One handler for both panels. A panel left without a choice passes an empty optional,
      // printed as "-", so the line has a second word in either case.
      auto report = [](std::optional<std::string> path) { emit("PANEL " + path.value_or("-")); };
      if (name == "open-panel") {
        dialogs_.runOpenPanel(panel, report);
      } else {
        dialogs_.runSavePanel(panel, report);
      }
    } else if (name == "frame") {
      emit("FRAME " + describe(window_->frame()));
    } else if (name == "set-frame") {
      platform::Rect frame;
      in >> frame.origin.x >> frame.origin.y >> frame.size.width >> frame.size.height;
      window_->setFrame(frame);
    } else if (name == "center") {
      window_->center();
    } else if (name == "close-window") {
      window_->close();
    } else if (name == "show-window") {
      window_->makeKeyAndOrderFront();
    } else if (name == "text") {
      emit("TEXT " + field_->text());
    } else if (name == "set-text") {
      std::string text;
      // std::ws skips the blanks after the command word, and getline takes the rest with its inner
      // spaces: "set-text a b" sets "a b". With nothing after the command the string stays empty
      // and the field is cleared.
      std::getline(in >> std::ws, text);
      field_->setText(text);
    } else if (name == "focus") {
      window_->makeKeyAndOrderFront();
      field_->focus();
    } else if (name == "window-of") {
      // The two digits test different things: the first is 1 if the field's window is this very
      // window object, the second if the popover's field has a window at all.
      emit(std::string("WINDOW-OF ") + (field_->window() == window_.get() ? "1" : "0") + " " +
           (popoverField_->window() ? "1" : "0"));
    } else if (name == "menu") {
      std::string state;
      in >> state;
      // Any word but "off", or none, counts as on. Building the menu again is harmless because it
      // is made from scratch and handed over whole.
      if (state == "off") {
        application_.setMainMenu({});
      } else {
        buildMenu();
      }
    } else if (name == "activate") {
      application_.activate();
    } else if (name == "quit") {
      application_.terminate();
    } else {
      emit("ERROR unknown command " + name);
      // Leaves before the OK line, so that a command is answered with either OK or ERROR and not
      // both. An empty input line ends here too, with an empty name.
      return;
    }
    emit("OK " + name);
  }

  gtk::DesktopApplication& application() { return application_; }

 private:
  // Puts the views together from the inside out and makes the window last, around the finished
  // column. Views that a command or a `this` handler needs later are kept in members; the others
  // are local pointers handed to their containers.
  void buildWindow() {
    auto column = widgets_.makeStack(platform::Orientation::Vertical);
    column->setSpacing(8);
    column->setInsets({12, 12, 12, 12});

    auto title = widgets_.makeLabel("Widgets of the GTK backend");
    title->setFont({17, platform::FontWeight::Bold});
    column->addArrangedView(title);
    auto labels = widgets_.makeStack(platform::Orientation::Horizontal);
    labels->setSpacing(12);
    // The temporary vector lives until the loop ends, since the range of a for loop extends its
    // lifetime. Each pair is copied into the loop's names.
    for (auto [text, color] : std::vector<std::pair<std::string, platform::TextColor>>{
             {"Label", platform::TextColor::Label},
             {"Secondary", platform::TextColor::SecondaryLabel},
             {"Link colour", platform::TextColor::Link},
             {"Red", platform::TextColor::SystemRed}}) {
      auto label = widgets_.makeLabel(text);
      label->setTextColor(color);
      labels->addArrangedView(label);
    }
    auto medium = widgets_.makeLabel("Medium 11");
    medium->setFont({11, platform::FontWeight::Medium});
    labels->addArrangedView(medium);
    column->addArrangedView(labels);
    // Overrides the column's general spacing of 8 for the gap below this row alone.
    column->setCustomSpacing(16, *labels);

    field_ = widgets_.makeTextField();
    field_->setPlaceholder("Type here; Ctrl+Z takes it back");
    field_->setChangeHandler([this] { emit("CHANGED " + field_->text()); });
    field_->setSubmitHandler([this] { emit("SUBMIT " + field_->text()); });
    column->addArrangedView(field_);
    auto search = widgets_.makeSearchField();
    search->setPlaceholder("Search");
    // Captures a raw pointer on purpose: a shared pointer inside the field's own handler would
    // make the field own itself and never be freed. The check box and the pop-up button below
    // follow the same rule.
    search->setChangeHandler([search = search.get()] { emit("SEARCH " + search->text()); });
    column->addArrangedView(search);

    auto buttons = widgets_.makeStack(platform::Orientation::Horizontal);
    buttons->setSpacing(6);
    buttons->setAlignment(platform::Alignment::Center);
    auto push = widgets_.makeButton("Push");
    push->setClickHandler([] { emit("CLICK Push"); });
    buttons->addArrangedView(push);
    // The names are string literals, which last as long as the program, so each click handler can
    // keep the bare pointer. It is captured by value because the loop variable changes with every
    // round.
    for (const char* symbol :
         {"chevron.left", "chevron.right", "arrow.clockwise", "pin", "pin.fill", "lock.shield",
          "lock.shield.fill", "macwindow.on.rectangle", "macwindow.on.rectangle.fill",
          "arrow.clockwise.circle", "arrow.clockwise.circle.fill", "trash"}) {
      auto button = widgets_.makeButton();
      button->setImage(images_.symbol(symbol, 16, platform::FontWeight::Regular));
      button->setStyle(platform::ButtonStyle::Toolbar);
      button->setToolTip(symbol);
      button->setClickHandler([symbol] { emit(std::string("CLICK ") + symbol); });
      buttons->addArrangedView(button);
    }
    auto link = widgets_.makeButton("A link");
    link->setStyle(platform::ButtonStyle::Link);
    link->setClickHandler([] { emit("CLICK link"); });
    buttons->addArrangedView(link);
    auto red = widgets_.makeButton("Delete");
    red->setTextColor(platform::TextColor::SystemRed);
    red->setImage(images_.symbol("trash", 13, platform::FontWeight::Regular));
    buttons->addArrangedView(red);
    column->addArrangedView(buttons);

    auto controls = widgets_.makeStack(platform::Orientation::Horizontal);
    controls->setSpacing(10);
    controls->setAlignment(platform::Alignment::Center);
    auto check = widgets_.makeCheckBox("Show in the menu bar");
    check->setToggleHandler(
        [check = check.get()] { emit(std::string("TOGGLE ") + (check->isChecked() ? "1" : "0")); });
    controls->addArrangedView(check);
    auto popUp = widgets_.makePopUpButton();
    popUp->setItems({"Default agent", "Mobile", "Desktop"});
    popUp->setSelectionHandler(
        [popUp = popUp.get()] { emit("SELECT " + std::to_string(popUp->selectedIndex())); });
    controls->addArrangedView(popUp);
    auto spinner = widgets_.makeSpinner();
    spinner->startAnimation();
    controls->addArrangedView(spinner);
    auto stopped = widgets_.makeSpinner();  // never shown: a stopped spinner hides
    controls->addArrangedView(stopped);
    controls->addArrangedView(widgets_.makeSeparator());
    // Either lookup may come back null, so the size is set on a real image only. The view is added
    // all the same, which keeps the number of views in the row constant.
    for (auto image : {images_.named("AppStatusBarIcon"), images_.applicationIcon()}) {
      auto view = widgets_.makeImageView();
      if (image) {
        image->setSize({32, 32});
      }
      view->setImage(image);
      controls->addArrangedView(view);
    }
    auto decoded = widgets_.makeImageView();
    // Runs within the constructor, so its DECODE line is on stdout before READY. A reader that
    // waits for READY has to let it pass.
    decoded->setImage(decodedSample());
    controls->addArrangedView(decoded);
    column->addArrangedView(controls);
    column->addArrangedView(widgets_.makeSeparator());

    auto grid = widgets_.makeGrid();
    grid->setRowSpacing(6);
    grid->setColumnSpacing(8);
    // Positions are column first, then row: the text field at 1, 0 stands to the right of "Name:",
    // and the last label starts at column 0 of row 2 and covers two columns.
    grid->attach(widgets_.makeLabel("Name:"), 0, 0);
    grid->attach(widgets_.makeTextField(), 1, 0);
    grid->attach(widgets_.makeLabel("Address:"), 0, 1);
    grid->attach(widgets_.makeTextField(), 1, 1);
    grid->attach(widgets_.makeLabel("A cell over two columns"), 0, 2, 2);
    column->addArrangedView(grid);

    auto overlay = widgets_.makeOverlay();
    auto area = widgets_.makeLabel("Overlay: drag the strip at the right edge");
    area->setCentered(true);
    // Sizes are width, then height, and std::nullopt leaves that side to the layout. Here the
    // height is held at 40; the strip below fixes its width at 8 and leaves its height open.
    area->setFixedSize(std::nullopt, 40);
    overlay->setMainView(area, {0, 0, 0, 0});
    auto strip = widgets_.makeDragStrip(platform::Cursor::ResizeLeftRight);
    strip->setFixedSize(8, std::nullopt);
    strip->setToolTip("Drag strip");
    // The casts cut the fraction off instead of rounding: 412.7 is printed as 412. A test that
    // compares positions should allow for one pixel.
    strip->setPressHandler([](platform::Point point) {
      emit("PRESS " + std::to_string(static_cast<int>(point.x)) + " " +
           std::to_string(static_cast<int>(point.y)));
    });
    strip->setDragHandler([](platform::Point point) {
      emit("DRAG " + std::to_string(static_cast<int>(point.x)) + " " +
           std::to_string(static_cast<int>(point.y)));
    });
    // Horizontal alignment comes first, then vertical: the strip sits at the trailing edge and
    // fills the overlay from top to bottom.
    overlay->addOverlaidView(strip, {platform::Alignment::Trailing, platform::Alignment::Fill, {}});
    auto badge = widgets_.makeLabel("badge");
    badge->setTextColor(platform::TextColor::Link);
    overlay->addOverlaidView(
        badge, {platform::Alignment::Leading, platform::Alignment::Leading, {2, 4, 0, 0}});
    column->addArrangedView(overlay);

    table_ = widgets_.makeTable();
    // The identifiers "name" and "address" are what viewForCell() compares against. Any identifier
    // other than "name" would show the address, so a renamed column has to be changed in both
    // places.
    table_->addColumn("name", "Name", 120);
    table_->addColumn("address", "Address", 200);
    table_->setRowHeight(24);
    // Held in a member as well as given to the table, so the source lives as long as the demo
    // whatever kind of pointer the table keeps.
    rows_ = std::make_shared<SampleRows>(widgets_);
    table_->setDataSource(rows_);
    table_->reloadData();
    table_->setDoubleClickHandler(
        [this] { emit("DOUBLE-CLICK " + std::to_string(table_->selectedRow())); });
    table_->setFixedSize(std::nullopt, 110);
    // Asks for the spare height when the window grows, on top of the fixed 110.
    column->addArrangedView(table_, {.expands = true, .margins = {}});

    // The same 660 by 600 as the window's frame below; change the two together.
    column->setFrameSize({660, 600});
    window_ = std::make_shared<gtk::DesktopWindow>(platform::Rect{{80, 60}, {660, 600}},
                                                   platform::WindowStyle{.resizable = true});
    window_->setTitle("widgets_demo");
    window_->setContent(column);
    // Prints a line for the close but releases nothing: window_ still holds the object, which is
    // how "show-window" can bring the same window back after "close-window".
    window_->setWillCloseHandler([] { emit("WILL-CLOSE"); });
  }

  // The Close button's handler uses popover_, which is assigned further down. That works because
  // the handler reads the member at the click and not when it is created.
  void buildPopover() {
    auto column = widgets_.makeStack(platform::Orientation::Vertical);
    column->setSpacing(8);
    column->setInsets({10, 10, 10, 10});
    auto heading = widgets_.makeLabel("A popover");
    heading->setFont({15, platform::FontWeight::Bold});
    column->addArrangedView(heading);
    popoverField_ = widgets_.makeTextField();
    popoverField_->setPlaceholder("Type in the popover");
    // Has its own event word, so that typing here cannot be taken for typing in the main window's
    // field.
    popoverField_->setChangeHandler([this] { emit("POPOVER-CHANGED " + popoverField_->text()); });
    column->addArrangedView(popoverField_);
    auto picker = widgets_.makePopUpButton();
    picker->setItems({"One", "Two", "Three"});
    column->addArrangedView(picker);
    auto close = widgets_.makeButton("Close");
    close->setClickHandler([this] { popover_->close(); });
    column->addArrangedView(close, {.expands = false, .margins = {8, 0, 0, 0}});

    popover_ = std::make_shared<gtk::DesktopPopover>();
    popover_->setContent(column);
    popover_->setContentSize({300, 200});
    // Counts before printing, so the first close reads "POPOVER-CLOSED 1". The count makes a close
    // that is reported twice visible as a jump to 2.
    popover_->setDidCloseHandler([this] { emit("POPOVER-CLOSED " + std::to_string(++closes_)); });
  }

  // Called from the constructor and again by "menu on". It keeps no state between calls;
  // setMainMenu() gets a complete new menu each time.
  void buildMenu() {
    platform::Menu edit;
    using platform::EditCommand;
    // Undo and Redo share a letter and differ in its case alone, so the case of the key must
    // survive any change here.
    const std::vector<std::tuple<std::string, std::string, EditCommand>> commands{
        {"Undo", "z", EditCommand::Undo},   {"Redo", "Z", EditCommand::Redo},
        {"Cut", "x", EditCommand::Cut},     {"Copy", "c", EditCommand::Copy},
        {"Paste", "v", EditCommand::Paste}, {"Select All", "a", EditCommand::SelectAll}};
    for (const auto& [title, key, command] : commands) {
      platform::MenuItem item;
      item.title = title;
      item.keyEquivalent = key;
      // The editing items name a command and carry no closure, unlike Quit below, which brings its
      // own action. They therefore print no MENU line.
      item.command = command;
      edit.push_back(item);
    }
    platform::MenuItem quit;
    quit.title = "Quit";
    quit.keyEquivalent = "q";
    // Prints before it asks the loop to end, so the event is already flushed when the program
    // starts to shut down.
    quit.action = [this] {
      emit("MENU Quit");
      application_.terminate();
    };
    platform::MenuItem editMenu;
    editMenu.title = "Edit";
    editMenu.submenu = edit;
    application_.setMainMenu({quit, editMenu});
  }

  // Makes a square of 24 by 24 pixels, writes it to memory as PNG and reads it back through the
  // image service, so the decoder is exercised without a file or a network.
  std::shared_ptr<platform::Image> decodedSample() {
    // A PNG made on the spot, decoded like a downloaded icon.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 24, 24);
    // The colour is packed as red, green, blue, alpha from the highest byte down; the last byte,
    // ff, makes it opaque.
    gdk_pixbuf_fill(pixbuf, 0xd9534fff);
    gchar* buffer = nullptr;
    gsize size = 0;
    // The library allocates the buffer and reports its length. PNG data contains zero bytes, so
    // the length has to go along into the string view. The pixbuf is no longer needed once the
    // bytes are written.
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    auto image = images_.decode(std::string_view(buffer, size));
    // The view passed to decode() does not own the bytes, so they are freed after that call and
    // not before.
    g_free(buffer);
    // Also feeds the decoder text that is no image. One that accepts the PNG and refuses the text
    // gives "DECODE png=1 garbage=0".
    emit(std::string("DECODE png=") + (image ? "1" : "0") +
         " garbage=" + (images_.decode("not an image") ? "1" : "0"));
    return image;
  }

  // Members are built in this order and destroyed in reverse: the application exists before the
  // first widget and is still there when the last window and view go.
  gtk::DesktopApplication application_;
  gtk::DesktopImages images_;
  gtk::DesktopWidgets widgets_;
  gtk::DesktopDialogs dialogs_;
  std::shared_ptr<gtk::DesktopWindow> window_;
  std::shared_ptr<gtk::DesktopPopover> popover_;
  std::shared_ptr<platform::TextField> field_;
  std::shared_ptr<platform::TextField> popoverField_;
  std::shared_ptr<platform::Table> table_;
  std::shared_ptr<SampleRows> rows_;
  std::shared_ptr<platform::CheckBox> accessory_;
  int closes_ = 0;
};

// Called by the main loop, one line per call, so commands run on the same thread as the widgets
// and other events get their turn in between.
gboolean readCommand(GIOChannel* channel, GIOCondition, gpointer data) {
  gchar* line = nullptr;
  gsize terminator = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, &terminator, nullptr);
  auto* demo = static_cast<Demo*>(data);
  // The end of the input works like "quit": if the program that drives the demo goes away, the
  // demo ends with it.
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    demo->application().terminate();
    return G_SOURCE_REMOVE;
  }
  if (line) {
    // The terminator is the index of the line's ending: for "text" and a newline it is 4, and
    // writing a zero there leaves the bare command. If no full line was available, line is null
    // and the watch just waits on.
    line[terminator] = '\0';
    demo->command(line);
    g_free(line);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  // GTK takes its own options out of argv, so the count below sees what is left: "widgets_demo
  // --display=:1 data" still passes as one argument.
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: widgets_demo <data folder>\n");
    return 2;
  }
  int status = 0;
  {
    // The input watch gets this object's bare address, so the object must exist for as long as the
    // watch can call. The block around it ends its life before main returns.
    Demo demo(argv[1]);
    GIOChannel* input = g_io_channel_unix_new(0);
    // G_IO_HUP is needed besides G_IO_IN because a closed pipe may report just the hang-up, and
    // the end of the input would then go unnoticed.
    const guint watch =
        g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), readCommand, &demo);
    // READY is printed from inside the running loop. Commands written earlier wait in the pipe
    // until the loop reads them.
    status = demo.application().run([&demo] { demo.start(); });
    g_source_remove(watch);
    g_io_channel_unref(input);
  }
  return status;
}
