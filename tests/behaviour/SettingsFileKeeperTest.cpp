/*
 * Checks that a home page changed by another program is posted once, that a change notice without
 * a new home page posts nothing, and that the file is watched for as long as the keeper lives.
 */
#include <gmock/gmock.h>

#include "model/Notifications.h"
#include "persistence/SettingsFileKeeper.h"
#include "tests/fake/FakePlatform.h"

namespace wrenlight {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SettingsFileKeeper, AnotherProgramsNewHomePageIsPostedAndNothingElseIs) {
  fake::FakePlatform fake;
  NotificationCenter notifications;
  int posts = 0;
  auto registration = notifications.addObserver(kSettingsDidChange, [&] { ++posts; });
  fake.defaults().setLocation("/settings/settings.ini");
  fake.defaults().setString(kHomePageURLKey, "https://home.example/");
  // The location and the first home page are set beforehand, so the keeper has a file to watch and
  // a value to compare with.
  auto keeper = SettingsFileKeeper::create(fake, notifications);
  EXPECT_THAT(fake.fileWatches().watchedFiles(), ElementsAre("/settings/settings.ini"));

  // The program's own save, reported by the watch: the same home page, nothing posted.
  fake.fileWatches().fireFileChanged("/settings/settings.ini");
  EXPECT_EQ(posts, 0);

  fake.defaults().changeOutside({{std::string(kHomePageURLKey), "https://elsewhere.example/"}});
  fake.fileWatches().fireFileChanged("/settings/settings.ini");
  EXPECT_EQ(fake.defaults().string(kHomePageURLKey), "https://elsewhere.example/");
  EXPECT_EQ(posts, 1);

  keeper.reset();
  EXPECT_THAT(fake.fileWatches().watchedFiles(), IsEmpty());
}

}  // namespace
}  // namespace wrenlight
