/*
 * Plays the console's part with scripted keys and an optional WAV recording. present and
 * pollKeyboard both bring the recording up to the given machine time before anything else, so
 * sound advances with the game's own calls. The run ends by an EndOfRun exception, thrown when the
 * feeder refuses to go on or a recording has no time of day left.
 */
#include "platform/host/HeadlessConsole.h"

#include "platform/host/Gain.h"

#include <cmath>
#include <cstdio>

namespace platform {

HeadlessConsole::HeadlessConsole(KeyScriptReader script, std::vector<uint32_t> timesOfDay)
    : feeder_(std::move(script), std::move(timesOfDay)) {}

bool HeadlessConsole::recordAudio(Mixer& mixer, const std::string& path, std::string* error) {
    mixer_ = &mixer;
    return wav_.open(path, uint32_t(std::lround(Mixer::kSampleRate)), error);
}

void HeadlessConsole::renderAudio(Nanos now) {
    if (!mixer_) return;
    if (mixer_->silent()) {  // most of a game: nothing to render, scale or convert
        // Silence is still written, so that later sounds keep their place in the WAV.
        wav_.writeSilence(mixer_->restUntil(now));
        return;
    }
    samples_.clear();
    mixer_->renderUntil(now, samples_);
    applyGain(samples_.data(), samples_.size(), audioGain_);
    wav_.write(samples_.data(), samples_.size());
}

bool HeadlessConsole::finishAudio(Nanos now, std::string* error) {
    // The sound since the last call must be rendered before mixer_ is cleared, as renderAudio does
    // nothing without it.
    renderAudio(now);
    mixer_ = nullptr;
    return wav_.close(error);
}

void HeadlessConsole::present(const Frame& frame, Nanos now) {
    renderAudio(now);
    lastPresent_ = now;
    // presentedSerial_ moves only while frames are kept; otherwise pollKeyboard's serial test
    // keeps passing and the retrace period alone paces it.
    if (keepFrames_ && frame.serial != presentedSerial_) {
        presented_ = frame;
        presentedSerial_ = frame.serial;
    }
}

void HeadlessConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    renderAudio(now);
    // While the game polls, a changed picture reaches the screen once a retrace, as in the window.
    if (frame.serial != presentedSerial_ && now - lastPresent_ >= kRetracePeriod) present(frame, now);
    if (!feeder_.feed(buffer, now)) throw EndOfRun{"script"};
}

void HeadlessConsole::keyTaken(const std::string&, Nanos now) { feeder_.keyTaken(now); }

uint32_t HeadlessConsole::timeOfDay() {
    if (auto recorded = feeder_.nextTimeOfDay()) return *recorded;
    if (recording_) throw EndOfRun{"script"};
    return Console::timeOfDay();
}

void HeadlessConsole::textOut(std::string_view text) {
    if (!echoText_) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace platform
