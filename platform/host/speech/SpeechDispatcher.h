#pragma once
// The desktop's voice: speech-dispatcher, the speech service of Linux desktops (the one screen
// readers speak through). Its client library is opened when speech is asked for, so the program
// starts and plays without it; where it is missing or the service cannot be reached, open()
// says why in one line.
//
// Every call to the service is made on a thread of its own, so the game never waits for it:
// say() and stop() only queue.
#include <functional>
#include <memory>
#include <string>

#include "platform/host/speech/Voice.h"

namespace platform {

class SpeechDispatcher final : public Voice {
public:
    // rate: kSlowestSpeech..kFastestSpeech. Null, with the reason, when the client library
    // cannot be loaded; a service that cannot be reached is told (tell, on the speaking thread)
    // when the connection fails, and the voice is silent from then on.
    static std::unique_ptr<SpeechDispatcher> open(int rate, std::function<void(const std::string& why)> tell,
                                                  std::string* error);
    ~SpeechDispatcher() override;

    void say(const std::string& text, Nanos now) override;
    void stop(Nanos now) override;

    struct Worker;

private:
    explicit SpeechDispatcher(std::unique_ptr<Worker> worker);
    std::unique_ptr<Worker> worker_;
};

}  // namespace platform
