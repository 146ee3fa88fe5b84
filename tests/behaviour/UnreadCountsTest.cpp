#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/MenuLabels.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/behaviour/LongTitles.h"
#include "tests/fake/MenuSearch.h"
#include "tray/StatusBarController.h"
#include "tray_items/BookmarkTrayItems.h"

namespace wrenlight {
namespace {

using fake::FakeWebView;
using platform::Badge;
using ::testing::ElementsAre;

// The hub and the bookmarks' own items, wired as the program wires them; the test plays the
// pages, whose titles change while their popover is closed, as a mail or chat page's do.
class UnreadCountsTest : public testing::ControllerTest {
 protected:
  void start(const std::vector<Bookmark>& bookmarks) {
    startStore(bookmarks);
    hub_ = StatusBarController::create(fake, store(), notifications);
    items_ = BookmarkTrayItems::create(fake, store(), notifications);
    items_->setDelegate(hub_);
  }

  Bookmark mail(bool ownItem, bool pinned = false) {
    Bookmark b = bookmark("mail", "Mail", "https://mail.example/");
    b.isAddedToMenuBar = ownItem;
    b.isPinned = pinned;
    return b;
  }

  // Opens the bookmark's page in the popover, as a click on it does, and closes the popover
  // again: the page goes on in the background.
  FakeWebView& openAndClose(const std::string& id) {
    hub_->openBookmarkWithId(id, fake.statusBar().item("wrenlight-" + id));
    EXPECT_TRUE(popover().isShown());
    EXPECT_TRUE(popover().userClicksOutside());
    return dynamic_cast<FakeWebView&>(*hub_->browserViewControllers().at(id)->webView());
  }

  void pageTitles(FakeWebView& page, const std::string& title) {
    page.setTitle(title);
    fake.application().runPendingTasks();
  }

  fake::FakePopover& popover() { return dynamic_cast<fake::FakePopover&>(hub_->popover()); }
  fake::FakeStatusItem& mainItem() { return *fake.statusBar().item("wrenlight"); }
  fake::FakeStatusItem* ownItem(const std::string& id) {
    return fake.statusBar().item("wrenlight-" + id);
  }

  std::shared_ptr<StatusBarController> hub_;
  std::shared_ptr<BookmarkTrayItems> items_;
};

struct TitleStep {
  std::string title;
  std::optional<std::string> badge;
  std::string toolTip;
  std::string accessibleName;
};

TEST_F(UnreadCountsTest, TheTitlesCountShowsOnTheBookmarksOwnItemUntilTheTitleHasNone) {
  start({mail(true)});
  FakeWebView& page = openAndClose("mail");
  fake::FakeStatusItem& item = *ownItem("mail");
  ASSERT_EQ(item.toolTip(), "Mail");
  ASSERT_EQ(item.badge(), std::nullopt);

  const TitleStep steps[] = {
      {"(3) Inbox", "3", "3 unread", "Mail, 3 unread"},
      {"[12] Inbox", "12", "12 unread", "Mail, 12 unread"},
      {"(99) Inbox", "99", "99 unread", "Mail, 99 unread"},
      {"(100) Inbox", "99+", "99+ unread", "Mail, 99+ unread"},
      {"(99+) Inbox", "99+", "99+ unread", "Mail, 99+ unread"},
      {"(0) Inbox", std::nullopt, "Mail", ""},
      {"3 \xC2\xB7 Inbox", "3", "3 unread", "Mail, 3 unread"},
      {"Inbox", std::nullopt, "Mail", ""},
      {"(1) Inbox", "1", "1 unread", "Mail, 1 unread"},
      {"Top 10 messages", std::nullopt, "Mail", ""},
  };
  for (const TitleStep& step : steps) {
    pageTitles(page, step.title);
    EXPECT_EQ(item.badge(), step.badge ? std::optional(Badge{*step.badge}) : std::nullopt)
        << step.title;
    EXPECT_EQ(item.toolTip(), step.toolTip) << step.title;
    EXPECT_EQ(item.accessibleName(), step.accessibleName) << step.title;
    // The bookmark's own item shows it; the main item has nothing to show.
    EXPECT_EQ(mainItem().badge(), std::nullopt) << step.title;
  }
  EXPECT_FALSE(popover().isShown());
}

TEST_F(UnreadCountsTest, ThePinnedEntryShowsTheCountAfterItsTitle) {
  start({mail(false, true)});
  FakeWebView& page = openAndClose("mail");
  const auto pinnedTitles = [&] {
    const platform::Menu& menu = *mainItem().menu();
    return fake::titles(platform::Menu(menu.begin() + 4, menu.begin() + 5));
  };
  ASSERT_THAT(pinnedTitles(), ElementsAre("Mail"));
  pageTitles(page, "(3) Inbox");
  EXPECT_THAT(pinnedTitles(), ElementsAre("Mail (3)"));
  pageTitles(page, "(250) Inbox");
  EXPECT_THAT(pinnedTitles(), ElementsAre("Mail (99+)"));
  pageTitles(page, "Inbox");
  EXPECT_THAT(pinnedTitles(), ElementsAre("Mail"));

  // A title as long as any: the count still shows, within what a menu shows of a title.
  Bookmark renamed = *store().bookmarkWithId("mail");
  renamed.title = testing::repeated("a", 1 << 20);
  ASSERT_TRUE(store().updateBookmark(renamed).ok());
  pageTitles(page, "(7) Inbox");
  const std::string shown = pinnedTitles().front();
  EXPECT_EQ(shown, testing::repeated("a", 93) + "... (7)");
  EXPECT_EQ(platform::shownTitle(shown), shown);
}

TEST_F(UnreadCountsTest, TheMainItemShowsADotWhileABookmarkWithoutAnItemOfItsOwnHasACount) {
  Bookmark chat = bookmark("chat", "Chat", "https://chat.example/");
  chat.isAddedToMenuBar = true;
  start({mail(false), chat});
  FakeWebView& mailPage = openAndClose("mail");
  FakeWebView& chatPage = openAndClose("chat");

  // A bookmark with an item of its own shows its count there, not on the main item.
  pageTitles(chatPage, "(2) Chat");
  EXPECT_EQ(ownItem("chat")->badge(), (Badge{"2"}));
  EXPECT_EQ(mainItem().badge(), std::nullopt);

  // One without: a plain dot on the main item, however many are unread.
  pageTitles(mailPage, "(5) Inbox");
  EXPECT_EQ(mainItem().badge(), (Badge{""}));
  pageTitles(mailPage, "Inbox");
  EXPECT_EQ(mainItem().badge(), std::nullopt);
  pageTitles(mailPage, "(5) Inbox");
  ASSERT_EQ(mainItem().badge(), (Badge{""}));

  // Given an item of its own, the bookmark's count goes there; taken away, back to the dot.
  ASSERT_TRUE(store().toggleAddedToMenuBar("mail").ok());
  ASSERT_NE(ownItem("mail"), nullptr);
  EXPECT_EQ(ownItem("mail")->badge(), (Badge{"5"}));
  EXPECT_EQ(ownItem("mail")->toolTip(), "5 unread");
  EXPECT_EQ(mainItem().badge(), std::nullopt);
  ASSERT_TRUE(store().toggleAddedToMenuBar("mail").ok());
  EXPECT_EQ(ownItem("mail"), nullptr);
  EXPECT_EQ(mainItem().badge(), (Badge{""}));

  // A deleted bookmark counts no more, though its page is still kept.
  ASSERT_TRUE(store().deleteBookmark("mail").ok());
  EXPECT_EQ(mainItem().badge(), std::nullopt);
  EXPECT_EQ(ownItem("chat")->badge(), (Badge{"2"}));
}

TEST_F(UnreadCountsTest, TheGeneralBrowsersPageCountsForNoBookmark) {
  start({mail(false, true)});
  hub_->statusBarButtonClicked();
  auto& page = dynamic_cast<FakeWebView&>(*hub_->generalBrowserViewController()->webView());
  pageTitles(page, "(4) Inbox");
  EXPECT_EQ(hub_->generalBrowserViewController()->unreadCount(), 4);
  EXPECT_EQ(mainItem().badge(), std::nullopt);
  EXPECT_EQ(hub_->unreadCount("mail"), 0);
  EXPECT_NE(fake::findItem(*mainItem().menu(), {"Mail"}), nullptr) << "the entry shows no count";
}

TEST_F(UnreadCountsTest, CountsAreNeverWrittenToTheBookmarksFile) {
  start({mail(true, true)});
  const std::string before = testing::readText(folder() / "bookmarks.json");
  FakeWebView& page = openAndClose("mail");
  pageTitles(page, "(3) Inbox");
  pageTitles(page, "Inbox");
  pageTitles(page, "(8) Inbox");
  fake.application().runPendingTasks();
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
  EXPECT_EQ(store().bookmarkWithId("mail")->title, "Mail");
}

}  // namespace
}  // namespace wrenlight
