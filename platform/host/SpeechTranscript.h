#pragma once
// The headless host's voice (--speech-out): a transcript, one utterance a line with the machine
// time at which it was said, in seconds:
//
//     62.517 WE HAVE ENCOUNTERED A MIMMIMIAM SHIP.
//     63.204 [stopped]
//
// "[stopped]" marks a cut that silenced speech still going at that moment. Whether it was still
// going is worked out from a steady speaking pace (about 15 characters a second at rate 0, twice
// that 50 steps faster) and a short pause between utterances.
#include <string>
#include <vector>

#include "platform/host/LineFile.h"
#include "platform/host/speech/Voice.h"

namespace platform {

class SpeechTranscript final : public Voice {
public:
    explicit SpeechTranscript(int rate = 0);
    bool open(const std::string& path, std::string* error) { return out_.open(path, error); }
    void recordInto(std::vector<std::string>* lines) { out_.recordInto(lines); }
    bool finish(std::string* error) { return out_.finish(error); }

    void say(const std::string& text, Nanos now) override;
    void stop(Nanos now) override;

    // How long the modelled voice takes to say text, pause included.
    Nanos speakingTime(const std::string& text) const;

private:
    void line(Nanos now, const std::string& text);

    LineFile out_;
    double charactersPerSecond_;
    Nanos quietFrom_ = 0;  // when the modelled voice has said everything given so far
};

}  // namespace platform
