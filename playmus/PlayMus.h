#pragma once
// playmus: plays a .mdi tune (a one-track Standard MIDI File) held in memory, paced by the timer
// interrupt; the events are played on the game thread at its pollPoint.
#include <cstdint>

#include "fmaccess/FmAccess.h"
#include "platform/kits/TimeTrap.h"

namespace playmus {

class PlayMus {
public:
    PlayMus(fmaccess::FmLayer& fm, platform::TimeTrap& trap);

    int16_t musicInit(int16_t background);
    // The tune's bytes stay where they are while it plays; length bounds every read, and a
    // track that runs past it ends there.
    int16_t musicPlay(const uint8_t* tune, uint32_t length);
    void stopMusic();
    // The game thread's check, between its steps and in every waiting loop.
    void pollPoint();

    // Module state, readable for tests.
    int16_t musicState() const { return musicState_; }
    bool musicReady() const { return musicReady_; }

private:
    void musicEventHandler();
    bool parseMusicHeader();
    void startSequencer();
    int16_t processEvents();
    int32_t readDelta();
    void handleMeta();
    void handleChannelEvent();
    void musicNoteOn(int16_t voice, int16_t note, int16_t velocity);
    void setTempo(int16_t division, int32_t tempo);
    void haltSequencer();

    fmaccess::FmLayer& fm_;
    platform::TimeTrap& trap_;
    // (the rest of the module state is the implementer's)
    int16_t musicState_ = 0;
    bool musicReady_ = false;
};

}  // namespace playmus
