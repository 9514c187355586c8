#include "platform/host/HeadlessConsole.h"

#include "platform/host/Gain.h"

#include <cmath>
#include <cstdio>

namespace platform {

HeadlessConsole::HeadlessConsole(KeyScriptReader script) : script_(std::move(script)), next_(script_.next()) {}

bool HeadlessConsole::recordAudio(Mixer& mixer, const std::string& path, std::string* error) {
    mixer_ = &mixer;
    return wav_.open(path, uint32_t(std::lround(Mixer::kSampleRate)), error);
}

void HeadlessConsole::renderAudio(Nanos now) {
    if (!mixer_) return;
    samples_.clear();
    mixer_->renderUntil(now, samples_);
    applyGain(samples_.data(), samples_.size(), audioGain_);
    wav_.write(samples_.data(), samples_.size());
}

bool HeadlessConsole::finishAudio(Nanos now, std::string* error) {
    renderAudio(now);
    mixer_ = nullptr;
    return wav_.close(error);
}

void HeadlessConsole::present(const Frame& frame, Nanos now) {
    renderAudio(now);
    lastPresent_ = now;
    if (keepFrames_ && frame.serial != presentedSerial_) {
        presented_ = frame;
        presentedSerial_ = frame.serial;
    }
}

void HeadlessConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    renderAudio(now);
    // While the game polls, a changed picture reaches the screen once a retrace, as in the window.
    if (frame.serial != presentedSerial_ && now - lastPresent_ >= kRetracePeriod) present(frame, now);
    if (!buffer.empty()) return;
    const bool mayType = typist_.mayType(now);
    if (!waitsTaken_) {
        for (; next_ && next_->key.empty(); next_ = script_.next())
            notBefore_ = std::max(notBefore_, lastTaken_) + next_->waitRetraces * kRetracePeriod;
        waitsTaken_ = true;
    }
    if (!mayType || now < notBefore_) return;
    if (!next_) throw EndOfRun{"script"};
    buffer.push(next_->key);
    next_ = script_.next();
}

void HeadlessConsole::keyTaken(const std::string& key, Nanos now) {
    (void)key;
    typist_.keyTaken();
    lastTaken_ = now;
    notBefore_ = now;
    waitsTaken_ = false;
}

void HeadlessConsole::textOut(std::string_view text) {
    if (!echoText_) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace platform
