// A recording keeps the run's end wherever the window ended it: at a keyboard read, or during a
// frame between two reads (the window closed while the game was drawing). Without its end a
// replay would stop at the last key, before the game had answered it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../harness/TempFolder.h"
#include "platform/host/Recorder.h"
#include "platform/host/ScriptFeeder.h"

namespace {

using platform::KeyBuffer;
using platform::Nanos;

// A window that the player closes at a given keyboard read or at a given frame.
class ClosingWindow final : public platform::Console {
public:
    int closeAtRead = 0, closeAtFrame = 0;
    int reads = 0, frames = 0;

    void present(const platform::Frame&, Nanos) override {
        if (++frames == closeAtFrame) throw platform::EndOfRun{"quit"};
    }
    void pollKeyboard(KeyBuffer& buffer, const platform::Frame&, Nanos) override {
        if (++reads == closeAtRead) throw platform::EndOfRun{"quit"};
        if (reads == 2) buffer.push("a");
    }
    void textOut(std::string_view) override {}
};

std::string lastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

TEST(RecordingEnd, TheRunsEndIsKeptAtAReadAndBetweenReads) {
    const struct {
        const char* how;
        int closeAtRead, closeAtFrame;
        const char* last;
        int replayEndsAtRead;
    } cases[] = {
        {"at the third read", 3, 0, "<stop 3 0.003000000>", 3},
        {"at a frame after the third read", 0, 3, "<stop 4>", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto file = testing_support::freshFolder("recorder") / "rec.txt";
        ClosingWindow window;
        window.closeAtRead = c.closeAtRead;
        window.closeAtFrame = c.closeAtFrame;
        {
            auto recorder = platform::RecordingConsole::open(window, file.string(), nullptr);
            ASSERT_TRUE(recorder);
            platform::Frame frame;
            KeyBuffer buffer;
            // The game: a read and a frame, each a millisecond apart, until the window ends it.
            EXPECT_THROW(
                for (Nanos t = platform::kMillisecond;; t += platform::kMillisecond) {
                    recorder->pollKeyboard(buffer, frame, t);
                    recorder->present(frame, t);
                },
                platform::EndOfRun);
        }
        EXPECT_EQ(lastLine(file), c.last);

        // Replayed, the run ends at that read.
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        auto script = platform::KeyScript::read(text.str(), nullptr);
        ASSERT_TRUE(script);
        platform::ScriptFeeder feeder(script->reader(), script->facts().timesOfDay);
        KeyBuffer buffer;
        int read = 1;
        for (; read < 100 && feeder.feed(buffer, Nanos(read) * platform::kMillisecond); ++read) {
            while (!buffer.empty()) buffer.pop();  // the game takes each key at once
            feeder.keyTaken(Nanos(read) * platform::kMillisecond);
        }
        EXPECT_EQ(read, c.replayEndsAtRead);
    }
}

}  // namespace
