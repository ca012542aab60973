// File watching for the live view: writes in place, saves by rename, removals and a directory
// that goes and comes back are seen; other files of the directory are not.
#include "platform/watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/golden.h"

namespace {

using testsupport::WriteHostFile;

TEST(Watch, SeesEveryWayAWatchedFileChanges) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  std::filesystem::create_directory("sub");
  WriteHostFile("guide.hls", "a");
  WriteHostFile("sub/part.hls", "b");
  WriteHostFile("other.txt", "c");
  platform::FileWatch watch;
  ASSERT_TRUE(platform::WatchFiles(watch, {"guide.hls", dir.path + "/sub/part.hls"}));
  uint64_t now = 1000;
  EXPECT_FALSE(platform::WatchedFilesChanged(watch, now));

  struct Step {
    const char* what;
    void (*change)();
    bool seen;
  };
  const Step steps[] = {
      {"another file written", [] { WriteHostFile("other.txt", "d"); }, false},
      {"written in place", [] { WriteHostFile("guide.hls", "e"); }, true},
      {"a new file moved over it",
       [] {
         WriteHostFile("guide.hls.new", "f");
         std::rename("guide.hls.new", "guide.hls");
       },
       true},
      {"removed", [] { std::remove("guide.hls"); }, true},
      {"back", [] { WriteHostFile("guide.hls", "g"); }, true},
      {"its mode changed",
       [] { std::filesystem::permissions("sub/part.hls", std::filesystem::perms::owner_read); },
       true},
      {"its directory removed", [] { std::filesystem::remove_all("sub"); }, true},
      {"nothing", [] {}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(platform::WatchedFilesChanged(watch, now), step.seen);
    EXPECT_FALSE(platform::WatchedFilesChanged(watch, now));
  }
  // The directory back: seen at the next look for missing directories, and watched again.
  std::filesystem::create_directory("sub");
  WriteHostFile("sub/part.hls", "h");
  EXPECT_FALSE(platform::WatchedFilesChanged(watch, now + 100));
  EXPECT_TRUE(platform::WatchedFilesChanged(watch, now + 1000));
  WriteHostFile("sub/part.hls", "i");
  EXPECT_TRUE(platform::WatchedFilesChanged(watch, now + 1100));
  // Watching a new set keeps what stays without a false change.
  ASSERT_TRUE(platform::WatchFiles(watch, {"guide.hls"}));
  EXPECT_FALSE(platform::WatchedFilesChanged(watch, now + 3000));
  WriteHostFile("sub/part.hls", "j");
  EXPECT_FALSE(platform::WatchedFilesChanged(watch, now + 3100));
  platform::StopWatch(watch);
  testsupport::LeaveTempDir(dir);
}

}  // namespace
