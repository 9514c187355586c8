#pragma once
// The narrow seam between the emulated PC and the host it runs on: what the kits need from a
// window (or from the headless host) and nothing more. The game never sees it.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/kits/Report.h"
#include "platform/kits/TimeOfDay.h"
#include "platform/machine/Clock.h"

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr Nanos kRetracePeriod = kSecond / 60;   // the 640x480 mode's vertical refresh
constexpr Nanos kPollPass = 500 * kMicrosecond;  // one keyboard read that finds no key

// What the adapter shows: an indexed framebuffer and its 6-bit palette.
struct Frame {
    std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
    std::array<uint8_t, 768> palette{};  // 0..63 per component
    bool displayOn = true;
    bool graphicsMode = false;  // false: the 80x25 text screen (shown black)
    uint64_t serial = 0;        // bumped on every change, so a host can tell a new picture
    // Per row, a serial above that of every frame shown before the row was last written (0:
    // never written): a host that remembers the serial it showed compares only the rows
    // written since, not the whole screen at every blink of a marker.
    std::array<uint64_t, kScreenHeight> rowSerial{};
    void wrote(int row) { rowSerial[size_t(row)] = serial + 1; }
};

// The BIOS keyboard buffer: 15 keys. Ordinary keys are one character; extended keys (cursor,
// function keys) are a zero character followed by the scan code.
class KeyBuffer {
public:
    static constexpr size_t kCapacity = 15;
    bool push(std::string key) {  // false (and the key lost, as the BIOS beeps) when full
        if (keys_.size() >= kCapacity) return false;
        keys_.push_back(std::move(key));
        return true;
    }
    bool empty() const { return keys_.empty(); }
    size_t size() const { return keys_.size(); }
    const std::string& operator[](size_t i) const { return keys_[i]; }  // 0: the next key out
    std::string pop() {
        std::string k = std::move(keys_.front());
        keys_.pop_front();
        return k;
    }
    void clear() { keys_.clear(); }

private:
    std::deque<std::string> keys_;
};

// A run ends from outside the game: the window closed, the key script ran out.
struct EndOfRun {
    std::string reason;  // "quit" or "script"
};

class Console {
public:
    virtual ~Console() = default;
    // A retrace boundary: the frame as it is now goes to the screen.
    virtual void present(const Frame& frame, Nanos now) = 0;
    // The game reads the keyboard. The host moves what was typed into the buffer and may show a
    // changed frame (at most once a retrace). May throw EndOfRun.
    virtual void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) = 0;
    // The game took a key out of the buffer.
    virtual void keyTaken(const std::string& key, Nanos now) { (void)key, (void)now; }
    // Text written on the text screen (mirrored to standard output by the hosts).
    virtual void textOut(std::string_view text) = 0;
    // Whether a display adapter can be shown at all.
    virtual bool hasDisplay() const { return true; }
    // The time of day that DOS's clock gives, in hundredths of a second since midnight: the
    // host's own, or a recorded one.
    virtual uint32_t timeOfDay() { return localTimeOfDay(); }
    // A message for the player outside the game's screen (see Report.h): one line, without the
    // program's name.
    virtual void report(std::string_view message) { reportToPlayer(message); }
};

// One line per observable event, for tests and tools. The default records nothing.
class Trace {
public:
    virtual ~Trace() = default;
    virtual void text(int x, int y, int fg, int bg, std::string_view s) {
        (void)x, (void)y, (void)fg, (void)bg, (void)s;
    }
    virtual void picture(std::string_view name, int x, int y) { (void)name, (void)x, (void)y; }
    virtual void music(std::string_view name) { (void)name; }
    virtual void voice(std::string_view name) { (void)name; }
    virtual void stopMusic() {}
    virtual void key(std::string_view key) { (void)key; }
    virtual void mode(bool graphics) { (void)graphics; }
    virtual void print(std::string_view s) { (void)s; }
    virtual void end(std::string_view reason) { (void)reason; }
};

}  // namespace platform
