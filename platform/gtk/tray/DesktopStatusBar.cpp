#include "platform/gtk/tray/DesktopStatusBar.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/gtk/ScreenScale.h"
#include "platform/gtk/services/DesktopImage.h"
#include "platform/gtk/tray/IconBadge.h"
#include "platform/gtk/tray/IconPixmap.h"

namespace wrenlight::gtk {
namespace {

// The height of the picture handed to the panel, in points. Panels scale it to their own
// icon size; drawing smaller content inside it keeps the chosen icon sizes apart.
constexpr int kIconCanvas = 24;

int pixels(double points) {
  return std::max(1, static_cast<int>(std::lround(points)));
}

GObjectPtr<GdkPixbuf> canvasFromSurface(cairo_surface_t* surface, int width, int height) {
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_surface(surface, 0, 0, width, height));
}

struct TextColours {
  GdkRGBA text{1, 1, 1, 1};
  GdkRGBA halo{0, 0, 0, 0.75};
};

// A panel does not say what colour it draws in; the desktop theme's label colour is the best
// guess, with a rim of the theme's background colour so that the text still reads on a panel
// darker or lighter than the theme's windows.
TextColours themeTextColours() {
  TextColours colours;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) {
    return colours;
  }
  // The colours every theme names for its windows' text and background.
  auto style = GObjectPtr<GtkStyleContext>::adopt(gtk_style_context_new());
  gtk_style_context_set_screen(style.get(), screen);
  GdkRGBA text;
  GdkRGBA background;
  if (gtk_style_context_lookup_color(style.get(), "theme_fg_color", &text) &&
      gtk_style_context_lookup_color(style.get(), "theme_bg_color", &background)) {
    colours.text = text;
    colours.halo = background;
    colours.halo.alpha = 0.85;
  }
  return colours;
}

// `text` in the desktop's interface font at `font`'s size and weight, in the theme's text
// colour with a rim, at `scale` pixels per point. Emoji keep their colours. The text is laid out
// in points and drawn at the scale, so its glyphs are drawn at the pixels they fill.
GObjectPtr<GdkPixbuf> renderText(const std::string& text, platform::Font font, double scale) {
  PangoFontMap* fontMap = pango_cairo_font_map_get_default();
  auto context = GObjectPtr<PangoContext>::adopt(pango_font_map_create_context(fontMap));
  auto layout = GObjectPtr<PangoLayout>::adopt(pango_layout_new(context.get()));
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  PangoFontDescription* description = pango_font_description_from_string("Sans");
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  pango_font_description_set_weight(
      description, font.weight == platform::FontWeight::Bold     ? PANGO_WEIGHT_BOLD
                   : font.weight == platform::FontWeight::Medium ? PANGO_WEIGHT_MEDIUM
                                                                 : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), description);
  pango_font_description_free(description);

  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(layout.get(), &textWidth, &textHeight);
  const int width = std::max(kIconCanvas, textWidth + 4);
  const int height = std::max(kIconCanvas, textHeight);
  const int pixelWidth = pixels(width * scale);
  const int pixelHeight = pixels(height * scale);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  const TextColours colours = themeTextColours();
  cairo_move_to(cr, (width - textWidth) / 2.0, (height - textHeight) / 2.0);
  pango_cairo_layout_path(cr, layout.get());
  gdk_cairo_set_source_rgba(cr, &colours.halo);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  cairo_move_to(cr, (width - textWidth) / 2.0, (height - textHeight) / 2.0);
  gdk_cairo_set_source_rgba(cr, &colours.text);
  pango_cairo_show_layout(cr, layout.get());
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GObjectPtr<GdkPixbuf> result = canvasFromSurface(surface, pixelWidth, pixelHeight);
  cairo_surface_destroy(surface);
  return result;
}

// A template picture drawn as the panel would draw a symbolic icon, in the theme's text colour,
// with the same rim as a text, for a picture that the panel cannot be left to draw (one with a
// badge, which has colours of its own). `width` and `height` are pixels; the rim is a point wide.
GObjectPtr<GdkPixbuf> renderTemplate(const DesktopImage& picture, int width, int height,
                                     double scale) {
  const TextColours colours = themeTextColours();
  GObjectPtr<GdkPixbuf> shape = picture.render(width, height, &colours.text);
  GObjectPtr<GdkPixbuf> rim = picture.render(width, height, &colours.halo);
  if (!shape || !rim) {
    return shape;
  }
  const int shapeWidth = gdk_pixbuf_get_width(shape.get());
  const int shapeHeight = gdk_pixbuf_get_height(shape.get());
  const int rimWidth = pixels(scale);
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, shapeWidth + 2 * rimWidth, shapeHeight + 2 * rimWidth);
  cairo_t* cr = cairo_create(surface);
  for (int dx = 0; dx <= 2; ++dx) {
    for (int dy = 0; dy <= 2; ++dy) {
      if (dx != 1 || dy != 1) {
        gdk_cairo_set_source_pixbuf(cr, rim.get(), dx * rimWidth, dy * rimWidth);
        cairo_paint(cr);
      }
    }
  }
  gdk_cairo_set_source_pixbuf(cr, shape.get(), rimWidth, rimWidth);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  GObjectPtr<GdkPixbuf> result =
      canvasFromSurface(surface, shapeWidth + 2 * rimWidth, shapeHeight + 2 * rimWidth);
  cairo_surface_destroy(surface);
  return result;
}

// `picture` centred in a panel-high canvas at `scale` pixels per point.
GObjectPtr<GdkPixbuf> onCanvas(GdkPixbuf* picture, double scale) {
  const int width = gdk_pixbuf_get_width(picture);
  const int height = gdk_pixbuf_get_height(picture);
  const int canvasWidth = std::max(pixels(kIconCanvas * scale), width);
  const int canvasHeight = std::max(pixels(kIconCanvas * scale), height);
  auto canvas = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, canvasWidth, canvasHeight));
  gdk_pixbuf_fill(canvas.get(), 0);
  gdk_pixbuf_composite(picture, canvas.get(), (canvasWidth - width) / 2,
                       (canvasHeight - height) / 2, width, height, (canvasWidth - width) / 2,
                       (canvasHeight - height) / 2, 1, 1, GDK_INTERP_BILINEAR, 255);
  return canvas;
}

}  // namespace

DesktopStatusItem::DesktopStatusItem(std::string stableId, std::string iconThemePath,
                                     std::shared_ptr<const TemplateIconFolder> templateIcons,
                                     std::shared_ptr<WatcherRegistrations> registrations)
    : tray_(std::make_unique<TrayIcon>(std::move(stableId), std::move(registrations))),
      iconThemePath_(std::move(iconThemePath)),
      templateIcons_(std::move(templateIcons)) {
  if (!iconThemePath_.empty()) {
    tray_->setIconThemePath(iconThemePath_);
  }
  // The handlers live in the tray icon, which this object owns.
  tray_->setActivateHandler([this](platform::Point) {
    if (onClick_) {
      onClick_(platform::MouseButton::Left);
    }
  });
  tray_->setSecondaryActivateHandler([this](platform::Point point) {
    // An item with a menu shows it on any click, the middle one too.
    if (attachedMenu_) {
      tray_->popUpMenu(point);
    } else if (onClick_) {
      onClick_(platform::MouseButton::Middle);
    }
  });
  // The menu a tray shows by itself shows the bookmark as it is now, though some changes are
  // made without telling anyone; a menu that looks the same as the one exported is taken in
  // without the tray noticing.
  tray_->setMenuOpeningHandler([this] {
    if (!attachedMenu_ && contextMenuProvider_) {
      exportMenu();
    }
  });
  tray_->setContextMenuHandler([this](platform::Point point) {
    if (attachedMenu_) {
      tray_->popUpMenu(point);
    } else if (onClick_) {
      onClick_(platform::MouseButton::Right);
    } else {
      tray_->popUpMenu(point);
    }
  });
}

DesktopStatusItem::~DesktopStatusItem() = default;

void DesktopStatusItem::scheduleRedraw() {
  // Callers change the picture, the text, the font and the position one after the other;
  // drawing once they are done sends the panel one picture instead of a NewIcon for each
  // step, some of which show nothing.
  if (redrawSource_ || !tray_) {
    return;
  }
  redrawSource_.startIdle(
      [](gpointer data) {
        auto* self = static_cast<DesktopStatusItem*>(data);
        self->redrawSource_.forget();
        self->redraw();
        return G_SOURCE_REMOVE;
      },
      this, G_PRIORITY_HIGH_IDLE);
}

void DesktopStatusItem::removeFromTray() {
  redrawSource_.reset();
  if (!tray_) {
    return;
  }
  // The icon's handlers point at this object, which may be gone by the time the icon is.
  tray_->setActivateHandler(nullptr);
  tray_->setSecondaryActivateHandler(nullptr);
  tray_->setContextMenuHandler(nullptr);
  tray_->setMenuOpeningHandler(nullptr);
  tray_->setBackendChangedHandler(nullptr);
  // The icon itself goes on the next pass of the main loop: this may run inside one of its own
  // menu actions, whose answer it still sends. The idle owns the icon and touches nothing
  // else, so its source needs no owner here, and must not be removed with this item.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE, [](gpointer) { return G_SOURCE_REMOVE; }, tray_.release(),
      [](gpointer tray) { delete static_cast<TrayIcon*>(tray); });
}

void DesktopStatusItem::setImage(std::shared_ptr<platform::Image> image) {
  image_ = std::move(image);
  scheduleRedraw();
}

void DesktopStatusItem::setTitle(std::string title) {
  title_ = std::move(title);
  scheduleRedraw();
}

void DesktopStatusItem::setFont(platform::Font font) {
  font_ = font;
  scheduleRedraw();
}

void DesktopStatusItem::setImagePosition(platform::ImagePosition position) {
  position_ = position;
  scheduleRedraw();
}

void DesktopStatusItem::setBadge(std::optional<platform::Badge> badge) {
  if (badge == badge_) {
    return;
  }
  badge_ = std::move(badge);
  scheduleRedraw();
}

void DesktopStatusItem::setToolTip(std::string toolTip) {
  toolTip_ = std::move(toolTip);
  if (tray_) {
    tray_->setToolTip(toolTip_);
    // An item showing a picture goes by its tool tip, which may come after the picture.
    tray_->setTitle(shownTitle());
  }
}

void DesktopStatusItem::setAccessibleName(std::string name) {
  accessibleName_ = std::move(name);
  if (tray_) {
    tray_->setTitle(shownTitle());
  }
}

std::string DesktopStatusItem::shownTitle() const {
  // A host names the item by its title (the XEmbed icon's title is its name over ATK), and a
  // picture alone says nothing to a screen reader.
  if (!accessibleName_.empty()) {
    return accessibleName_;
  }
  return title_.empty() ? toolTip_ : title_;
}

void DesktopStatusItem::redraw() {
  if (!tray_) {
    return;
  }
  tray_->setTitle(shownTitle());
  if (showsImage()) {
    const DesktopImage* picture = DesktopImage::from(image_.get());
    // Whatever the tray shows next is not what was drawn last.
    if (!picture) {
      drawnAtOne_.reset();
      tray_->setIconPictures({});
      return;
    }
    // A badge is drawn into the picture, so a template with one cannot be left to the panel.
    if (!badge_ && showAsSymbolicIcon(*picture)) {
      drawnAtOne_.reset();
      return;
    }
  }
  GObjectPtr<GdkPixbuf> atOne = draw(1);
  const int scale = screenScale();
  // The picture at one pixel a point says whether anything changed; the other sizes are drawn
  // only when it did.
  if (atOne && scale == drawnScale_ && samePixels(atOne.get(), drawnAtOne_.get())) {
    return;
  }
  std::vector<GObjectPtr<GdkPixbuf>> pictures;
  if (atOne) {
    const int longestSide =
        std::max(gdk_pixbuf_get_width(atOne.get()), gdk_pixbuf_get_height(atOne.get()));
    for (double at : iconPixmapScales(longestSide, scale)) {
      GObjectPtr<GdkPixbuf> drawn = at == 1 ? GObjectPtr<GdkPixbuf>::retain(atOne.get()) : draw(at);
      if (drawn) {
        pictures.push_back(std::move(drawn));
      }
    }
  }
  drawnAtOne_ = std::move(atOne);
  drawnScale_ = scale;
  tray_->setIconPictures(std::move(pictures));
}

bool DesktopStatusItem::showsImage() const {
  return image_ && (position_ == platform::ImagePosition::ImageOnly || title_.empty());
}

GObjectPtr<GdkPixbuf> DesktopStatusItem::draw(double scale) const {
  GObjectPtr<GdkPixbuf> shown;
  if (showsImage()) {
    const DesktopImage* picture = DesktopImage::from(image_.get());
    if (!picture) {
      return {};
    }
    const platform::Size size = picture->size();
    // A panel draws a symbolic icon as large as its icons, whatever size it was asked for; with
    // a badge it stays that large, its rim inside the canvas. Pictures are drawn from their
    // source at the pixels they fill, never scaled up from a smaller copy.
    const int templateSide = pixels((kIconCanvas - 2) * scale);
    GObjectPtr<GdkPixbuf> drawn =
        badge_ && picture->isTemplate()
            ? renderTemplate(*picture, templateSide, templateSide, scale)
            : picture->render(pixels(size.width * scale), pixels(size.height * scale));
    if (drawn) {
      shown = onCanvas(drawn.get(), scale);
    }
  } else if (!title_.empty()) {
    shown = renderText(title_, font_, scale);
  }
  if (shown && badge_) {
    shown = withBadge(shown.get(), *badge_, scale);
  }
  return shown;
}

bool DesktopStatusItem::showAsSymbolicIcon(const DesktopImage& picture) {
  if (!picture.isTemplate()) {
    return false;
  }
  // A template is best left to the panel, which draws a symbolic icon in its own colour: a
  // symbol of the theme or the program, or a downloaded SVG written where the panel finds it.
  if (!picture.iconName().empty()) {
    tray_->setIconThemePath(iconThemePath_);
    tray_->setIconName(picture.iconName());
    return true;
  }
  if (picture.svgSource().empty() || !templateIcons_) {
    return false;
  }
  const TemplateIconFolder::Icon icon = templateIcons_->iconFor(picture.svgSource());
  if (icon.name.empty()) {
    return false;
  }
  tray_->setIconThemePath(icon.folder);
  tray_->setIconName(icon.name);
  return true;
}

void DesktopStatusItem::setClickHandler(std::function<void(platform::MouseButton)> handler) {
  onClick_ = std::move(handler);
}

void DesktopStatusItem::setMenu(std::optional<platform::Menu> menu) {
  attachedMenu_ = std::move(menu);
  exportMenu();
}

void DesktopStatusItem::setContextMenuProvider(
    std::function<std::optional<platform::Menu>()> provider) {
  contextMenuProvider_ = std::move(provider);
  exportMenu();
}

void DesktopStatusItem::refreshContextMenu() {
  exportMenu();
}

void DesktopStatusItem::exportMenu() {
  if (!tray_) {
    return;
  }
  tray_->setItemIsMenu(attachedMenu_.has_value());
  if (attachedMenu_) {
    tray_->setMenu(*attachedMenu_);
    return;
  }
  std::optional<platform::Menu> context =
      contextMenuProvider_ ? contextMenuProvider_() : std::nullopt;
  tray_->setMenu(context.value_or(platform::Menu{}));
}

void DesktopStatusItem::popUpMenu(const platform::Menu& menu) {
  if (!tray_) {
    return;
  }
  tray_->setMenu(menu);
  tray_->popUpMenu(tray_->lastClickPoint());
}

platform::Anchor DesktopStatusItem::anchor() const {
  if (!tray_) {
    return {};
  }
  if (std::optional<platform::Rect> geometry = tray_->geometry()) {
    return {*geometry};
  }
  // StatusNotifierItem hosts only tell where the click was: hang from that point; the popover
  // keeps itself off the panel.
  const platform::Point point = tray_->lastClickPoint();
  return {{{point.x, point.y}, {1, 1}}};
}

std::shared_ptr<platform::StatusItem> DesktopStatusBar::makeStatusItem(std::string stableId) {
  return std::make_shared<DesktopStatusItem>(std::move(stableId), iconThemePath_, templateIcons_,
                                             registrations_);
}

void DesktopStatusBar::removeStatusItem(platform::StatusItem& item) {
  if (auto* gtkItem = dynamic_cast<DesktopStatusItem*>(&item)) {
    gtkItem->removeFromTray();
  }
}

}  // namespace wrenlight::gtk
