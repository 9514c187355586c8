/*
 * Writes utterances and cuts as timed lines while modelling when a steady voice would fall silent.
 * say() moves that moment, quietFrom_, onward, and stop() compares the time with it to decide
 * whether a cut is worth a line.
 */
#include "platform/host/SpeechTranscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kCharactersPerSecondAtRateZero = 15;  // about 170 words a minute
constexpr Nanos kPauseBetweenUtterances = 300 * kMillisecond;

}  // namespace

SpeechTranscript::SpeechTranscript(int rate)
    : charactersPerSecond_(kCharactersPerSecondAtRateZero *
                           std::exp2(std::clamp(rate, kSlowestSpeech, kFastestSpeech) / 50.0)) {}

Nanos SpeechTranscript::speakingTime(const std::string& text) const {
    // At rate 0, 30 characters take 2 s plus the 0.3 s pause.
    return Nanos(std::llround(double(text.size()) / charactersPerSecond_ * double(kSecond))) +
           kPauseBetweenUtterances;
}

void SpeechTranscript::line(Nanos now, const std::string& text) {
    char at[32];
    std::snprintf(at, sizeof at, "%lld.%03lld ", (long long)(now / kSecond),
                  (long long)(now % kSecond / kMillisecond));
    out_.line(at + text);
}

void SpeechTranscript::say(const std::string& text, Nanos now) {
    line(now, text);
    // Utterances queue: one given while another is still going starts at quietFrom_, not at now.
    quietFrom_ = std::max(quietFrom_, now) + speakingTime(spokenForm(text));
}

void SpeechTranscript::stop(Nanos now) {
    if (now < quietFrom_) line(now, "[stopped]");
    quietFrom_ = now;
}

}  // namespace platform
