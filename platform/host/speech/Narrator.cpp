#include "platform/host/speech/Narrator.h"

#include "platform/host/speech/ScreenGuide.h"

namespace platform {

namespace {

// A text as it reads: the blanks that pad it to cover a longer text before it are not part of it.
std::string trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

}  // namespace

Narrator::Narrator(Voice& voice, std::function<Nanos()> now) : voice_(voice), now_(std::move(now)) {}

void Narrator::hear(const std::string& line, bool news) {
    if (line.empty()) return;
    if (news) {
        if (cutFirst_) voice_.stop(now_());
        if (keyTaken_) message_.clear();
        keyTaken_ = cutFirst_ = false;
        message_.push_back(line);
    }
    voice_.say(line, now_());
}

void Narrator::newScreen(std::string_view name) {
    screen_ = std::string(name);
    drawn_.clear();
}

void Narrator::text(int x, int y, int, int, std::string_view s) {
    if (furnitureAt(x, y)) {
        playing_ |= readoutAt(x, y);
        return;
    }
    std::string line = trimmed(s);
    // A text drawn again over itself with no key between is no news (a view put back twice).
    std::string& before = drawn_[{x, y}];
    if (before == line) return;
    before = line;
    hear(line, !idleLine(line));
}

void Narrator::picture(std::string_view name, int x, int y) {
    const PictureSubject* subject = pictureSubject(name);
    const bool fullScreen = x == 0 && y == 0;
    if (fullScreen) newScreen(subject && !subject->screen.empty() ? subject->screen : "PICTURE");
    if (!subject || subject->said.empty()) return;
    // A screen's name comes when the player changes screens; a picture in the view starts an
    // episode.
    hear(std::string(subject->said), !fullScreen);
}

void Narrator::key(std::string_view) {
    keyTaken_ = cutFirst_ = true;
    drawn_.clear();
}

void Narrator::mode(bool graphics) {
    newScreen(graphics ? "MESSAGE SCREEN" : "TEXT SCREEN");
    playing_ = false;
}

void Narrator::print(std::string_view s) { hear(trimmed(s), true); }

void Narrator::sayAfresh(const std::vector<std::string>& lines) {
    voice_.stop(now_());
    for (const std::string& line : lines) voice_.say(line, now_());
    cutFirst_ = true;
}

void Narrator::press(SpeechKey key) {
    switch (key) {
    case SpeechKey::Repeat:
        sayAfresh(message_.empty() ? std::vector<std::string>{screen_ + "."} : message_);
        break;
    case SpeechKey::Status: {
        std::string status = screen_ + ".";
        if (figures_ && playing_) status += " " + figures_();
        sayAfresh({status});
        break;
    }
    case SpeechKey::Stop: voice_.stop(now_()); break;
    }
}

}  // namespace platform
