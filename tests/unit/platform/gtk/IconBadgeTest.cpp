#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/gtk/tray/IconBadge.h"

namespace wrenlight::gtk {
namespace {

// The panel's picture is 24 pixels high (see DesktopStatusBar.cpp).
constexpr int kSide = 24;
const int kCircle = static_cast<int>(std::lround(kSide * kBadgeCountDiameter));
const int kDot = static_cast<int>(std::lround(kSide * kBadgeDotDiameter));

struct Rgba {
  int r, g, b, a;
};

Rgba pixelAt(GdkPixbuf* picture, int x, int y) {
  const guint8* row = gdk_pixbuf_read_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture);
  const guint8* p = row + x * gdk_pixbuf_get_n_channels(picture);
  return {p[0], p[1], p[2], gdk_pixbuf_get_has_alpha(picture) ? p[3] : 255};
}

bool isBadgeRed(Rgba p) {
  return p.a > 240 && p.r > 200 && p.g < 60 && p.b < 60;
}
bool isWhite(Rgba p) {
  return p.a > 240 && p.r > 230 && p.g > 230 && p.b > 230;
}

// A picture of one colour all over (alpha 0 for a transparent one).
GObjectPtr<GdkPixbuf> solid(guint32 rgba, int width = kSide, int height = kSide) {
  auto picture =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
  gdk_pixbuf_fill(picture.get(), rgba);
  return picture;
}

// What a badge made of the picture: where its red reaches, and how much of it is white text.
struct Drawn {
  int leftmostRed = 0;
  int topmostRed = 0;
  int rightmostRed = -1;
  int bottommostRed = -1;
  int red = 0;
  int white = 0;
  // Whether every pixel outside the lower right quarter-and-a-bit kept the picture's colour.
  bool restUntouched = true;
};

Drawn look(GdkPixbuf* badged, GdkPixbuf* original) {
  const int width = gdk_pixbuf_get_width(badged);
  const int height = gdk_pixbuf_get_height(badged);
  Drawn drawn;
  drawn.leftmostRed = width;
  drawn.topmostRed = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixelAt(badged, x, y);
      if (isBadgeRed(p)) {
        ++drawn.red;
        drawn.leftmostRed = std::min(drawn.leftmostRed, x);
        drawn.topmostRed = std::min(drawn.topmostRed, y);
        drawn.rightmostRed = std::max(drawn.rightmostRed, x);
        drawn.bottommostRed = std::max(drawn.bottommostRed, y);
      } else if (isWhite(p)) {
        ++drawn.white;
      }
      const Rgba before = pixelAt(original, x, y);
      if (y < height / 3 &&
          (p.r != before.r || p.g != before.g || p.b != before.b || p.a != before.a)) {
        drawn.restUntouched = false;
      }
    }
  }
  return drawn;
}

struct BadgeCase {
  const char* name;
  std::string text;
  // Where the red may begin on the left: a circle's width in, or further for a text wider
  // than the circle, which makes a longer bar.
  int leftmostAtMost;
  int leftmostAtLeast;
  bool hasText;
};

class IconBadgeTest : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(IconBadgeTest, SitsRedOnTheLowerRightCornerWithWhiteText) {
  const BadgeCase& c = GetParam();
  const GObjectPtr<GdkPixbuf> picture = solid(0x00000000);
  const GObjectPtr<GdkPixbuf> badged = withBadge(picture.get(), platform::Badge{c.text});
  ASSERT_TRUE(badged);
  EXPECT_EQ(gdk_pixbuf_get_width(badged.get()), kSide);
  EXPECT_EQ(gdk_pixbuf_get_height(badged.get()), kSide);

  const Drawn drawn = look(badged.get(), picture.get());
  EXPECT_TRUE(drawn.restUntouched);
  EXPECT_GT(drawn.red, 0);
  // On the corner: its red reaches the last rows and columns (the very last are its soft edge).
  EXPECT_GE(drawn.rightmostRed, kSide - 2);
  EXPECT_GE(drawn.bottommostRed, kSide - 2);
  EXPECT_GE(drawn.topmostRed, kSide / 3);
  EXPECT_LE(drawn.leftmostRed, c.leftmostAtMost);
  EXPECT_GE(drawn.leftmostRed, c.leftmostAtLeast);
  if (c.hasText) {
    EXPECT_GT(drawn.white, 4) << "the text shows";
  } else {
    EXPECT_EQ(drawn.white, 0) << "a plain dot";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Badges, IconBadgeTest,
    ::testing::Values(BadgeCase{"OneDigit", "3", kSide - kCircle, kSide - kCircle, true},
                      BadgeCase{"TwoDigits", "12", kSide - kCircle, kSide - kCircle - 6, true},
                      BadgeCase{"NinetyNinePlus", "99+", kSide - kCircle - 3, 0, true},
                      BadgeCase{"PlainDot", "", kSide - kDot, kSide - kDot, false}),
    [](const ::testing::TestParamInfo<BadgeCase>& shown) { return std::string(shown.param.name); });

TEST(IconBadge, IsCutOutOfThePictureUnderItByATransparentRing) {
  const GObjectPtr<GdkPixbuf> blue = solid(0x2060ffff);
  const GObjectPtr<GdkPixbuf> badged = withBadge(blue.get(), platform::Badge{"3"});
  ASSERT_TRUE(badged);
  // Along the row through the badge's middle, from the left: the picture's blue, then a
  // transparent gap, then the badge's red.
  const int y = kSide - kCircle / 2;
  int x = 0;
  while (x < kSide && pixelAt(badged.get(), x, y).b > 200 && pixelAt(badged.get(), x, y).a == 255) {
    ++x;
  }
  ASSERT_LT(x, kSide);
  EXPECT_LT(pixelAt(badged.get(), x, y).a, 128) << "at " << x;
  bool reachedRed = false;
  for (; x < kSide && !reachedRed; ++x) {
    reachedRed = isBadgeRed(pixelAt(badged.get(), x, y));
  }
  EXPECT_TRUE(reachedRed);
  // The picture's upper left stays blue.
  const Rgba corner = pixelAt(badged.get(), 2, 2);
  EXPECT_EQ(corner.b, 0xff);
  EXPECT_EQ(corner.a, 0xff);
}

TEST(IconBadge, FollowsAWiderPictureToItsRightEdge) {
  const GObjectPtr<GdkPixbuf> wide = solid(0x00000000, 40, kSide);
  const GObjectPtr<GdkPixbuf> badged = withBadge(wide.get(), platform::Badge{"5"});
  ASSERT_TRUE(badged);
  EXPECT_EQ(gdk_pixbuf_get_width(badged.get()), 40);
  const Drawn drawn = look(badged.get(), wide.get());
  EXPECT_EQ(drawn.leftmostRed, 40 - kCircle);
}

TEST(IconBadge, NoPictureNoBadge) {
  EXPECT_FALSE(withBadge(nullptr, platform::Badge{"3"}));
}

}  // namespace
}  // namespace wrenlight::gtk
