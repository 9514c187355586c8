// A game played in the real window on a private X server, typed by xdotool at a person's pace
// (keys typed ahead, a key held down), recorded; the recording then replays headless to the same
// final frame and state, and in the window to the same keys at the same reads, after which the
// keyboard is the player's again.
#include <gtest/gtest.h>

#include "RecordingRig.h"

namespace {

using namespace recording_rig;

// $1 the folder, $2 the program. Runs the window twice on one X server: played and recorded,
// then replayed (with an Esc answered "n" on the way) and recorded again.
// Between the steps it waits for what the next step needs (a key in the recording, the
// screenshot on the disk, a window title), never for a time, so it passes on a busy machine.
const std::string kSession = kWindowSessionStart + R"sh(export XDG_PICTURES_DIR="$dir/pics"
mkdir -p "$dir/pics"
# Waits until FILE has at least N lines matching PATTERN (a recording gets each key as it comes).
lines() { grep -c -- "$2" "$1" 2>/dev/null || true; }
until_lines() {
  for i in $(seq 1200); do [ "$(lines "$1" "$2")" -ge "$3" ] && return 0; sleep 0.1; done
  return 1
}

"$bin" --record "$dir/rec.txt" --state "$dir/window-state" --drive-c "$dir/c" >/dev/null 2>"$dir/err1" &
game=$!
window '^space4$' || exit 3
for i in 1 2 3 4; do xdotool key space; until_lines "$dir/rec.txt" '^<at .*<space>' $i || exit 7; sleep 0.3; done
xdotool key --delay 15 Right Right Right Right      # typed ahead of the game
until_lines "$dir/rec.txt" '^<at .*<right>' 4 || exit 8
xdotool keydown Down                                # held down: the window's key repeat
until_lines "$dir/rec.txt" '^<at .*<down>' 4 || exit 9
xdotool keyup Down
sleep 0.3
xdotool key space; until_lines "$dir/rec.txt" '^<at .*<space>' 5 || exit 10
# The ship's view is drawn in machine time: F12 again until two shots in a row are the same.
shots=0; last=
while [ $shots -lt 100 ]; do
  xdotool key F12; shots=$((shots + 1))
  until_lines "$dir/err1" 'screenshot saved' $shots || exit 11
  shot=$(grep 'screenshot saved as ' "$dir/err1" | tail -n1 | sed 's/.*screenshot saved as //')
  [ -n "$last" ] && cmp -s "$last" "$shot" && break
  last=$shot
done
echo "$shot" >"$dir/shot"
kill -TERM $game; wait $game

"$bin" --replay "$dir/rec.txt" --record "$dir/again.txt" --drive-c "$dir/c2" >/dev/null 2>"$dir/err2" &
game=$!
window 'replay' || exit 4
until_lines "$dir/again.txt" '^<at ' 2 || exit 12   # well inside the recording, which has more
xdotool key Escape
window 'leave the replay' || exit 5
xdotool key n
window '^space4$' || exit 6                        # the rest of the recording, then handed back
xdotool key Up; until_lines "$dir/again.txt" '^<at .*<up>' 1 || exit 13
kill -TERM $game; wait $game
exit 0
)sh";

std::vector<std::string> keyLines(const std::string& recording) {
    std::vector<std::string> out;
    for (const std::string& line : lines(recording))
        if (line.rfind("<at ", 0) == 0) out.push_back(line);
    return out;
}

TEST(WindowRecording, PlayedInTheWindowReplaysHeadlessAndInTheWindow) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const fs::path dir = testing_support::freshFolder("window");
    const WindowSession run = runWindowSession(dir, kSession);
    if (run.noWindow) GTEST_SKIP() << run.errors;
    ASSERT_EQ(run.status, 0) << run.errors;

    // Played: keys typed ahead share a read, the held key repeats, the window's close is the end.
    const std::string recording = contents(dir / "rec.txt");
    const std::vector<std::string> keys = keyLines(recording);
    ASSERT_GE(keys.size(), 12u) << recording;
    EXPECT_NE(recording.find("<time "), std::string::npos);
    EXPECT_NE(lines(recording).back().rfind("<stop ", 0), std::string::npos) << recording;
    int sameRead = 0;
    for (size_t i = 1; i < keys.size(); ++i)
        sameRead +=
            keys[i].substr(0, keys[i].find(' ', 4)) == keys[i - 1].substr(0, keys[i - 1].find(' ', 4));
    EXPECT_GT(sameRead, 0) << recording;

    // Headless: the same state, and the frame the window's F12 saved.
    write(dir / "rec-copy.txt", recording);
    const ProgramRun replayed = headless("--keys-file " + (dir / "rec-copy.txt").string());
    ASSERT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_TRUE(replayed.errors.empty()) << replayed.errors;  // never left the recorded game
    EXPECT_EQ(replayed.state, contents(dir / "window-state"));
    const std::vector<std::string> shot = lines(contents(dir / "shot"));
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_TRUE(contents(shot[0]) == replayed.screenshot);

    // In the window: the same keys at the same reads and times (the Esc and its "n" never
    // reached the game), then the player's own key.
    const std::vector<std::string> again = keyLines(contents(dir / "again.txt"));
    ASSERT_EQ(again.size(), keys.size() + 1) << contents(dir / "again.txt");
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), again.begin()));
    EXPECT_NE(again.back().find("<up>"), std::string::npos);
    EXPECT_TRUE(contents(dir / "err2").empty()) << contents(dir / "err2");
}

}  // namespace
