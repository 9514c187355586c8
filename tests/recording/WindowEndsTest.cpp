// The recording of a game in the real window (a private X server), at its ends: a hang-up ends
// the program as closing the window does, with the recording's end line; a recording that cannot
// be written is said on the title bar at once, and on standard error with exit status 1 at the end.
#include <gtest/gtest.h>

#include "RecordingRig.h"

namespace {

using namespace recording_rig;

// $1 the folder, $2 the program. Writes each run's exit status into the folder.
const std::string kSession = kWindowSessionStart + R"(
"$bin" --record "$dir/rec.txt" --drive-c "$dir/c" >/dev/null 2>"$dir/err1" &
game=$!
window '^space4$' || exit 3
kill -HUP $game; wait $game; echo $? >"$dir/status1"

"$bin" --record /dev/full --drive-c "$dir/c" >/dev/null 2>"$dir/err2" &
game=$!
window 'the recording stopped: No space left on device' || exit 4
kill -TERM $game; wait $game; echo $? >"$dir/status2"
exit 0
)";

TEST(WindowRecording, AHangUpKeepsTheEndAndAFailedRecordingIsSaid) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const fs::path dir = testing_support::freshFolder("windowends");
    const WindowSession run = runWindowSession(dir, kSession);
    if (run.noWindow) GTEST_SKIP() << run.errors;
    ASSERT_EQ(run.status, 0) << run.errors;

    EXPECT_EQ(contents(dir / "status1"), "0\n");
    const std::vector<std::string> recorded = lines(contents(dir / "rec.txt"));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().rfind("<stop ", 0), 0u) << contents(dir / "rec.txt");

    EXPECT_EQ(contents(dir / "status2"), "1\n");
    EXPECT_EQ(contents(dir / "err2"),
              "space4: cannot write the recording to /dev/full: No space left on device\n");
}

}  // namespace
