#pragma once
// playmus: plays a .mdi tune (a one-track Standard MIDI File) held in memory, paced by the timer
// interrupt; the events are played on the game thread at its pollPoint.
#include <cstdint>

#include "fmaccess/FmAccess.h"
#include "platform/kits/TimeTrap.h"

namespace playmus {

// Why the sequencer will not play a tune: too short for its header, or more than one track;
// null when it plays it.
const char* tuneFault(const uint8_t* tune, uint32_t length);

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
    // The tune stops advancing (its events are no longer read) while its buffer is refilled.
    void stopAdvancing() { musicState_ = 0; }
    bool musicReady() const { return musicReady_; }

private:
    void musicEventHandler();
    bool parseMusicHeader();
    void startSequencer();
    int16_t processEvents();
    uint32_t readDelta();
    void handleMeta();
    void handleChannelEvent();
    void handleSeqSpecific(uint32_t data);
    void musicNoteOn(int16_t voice, int16_t note, int16_t velocity);
    void setTempo(int16_t division, int32_t tempo);
    void haltSequencer();

    // Reading the tune, never outside [tune, tune + length): a read that would go past the end
    // marks the track as run out, and the tune ends there.
    uint32_t readVarLen();
    bool have(uint32_t bytes);
    uint8_t byteAt(uint32_t pos) const { return pos < length_ ? tune_[pos] : 0; }
    void skip(uint32_t bytes);
    int16_t armDelay(uint32_t ticks);

    fmaccess::FmLayer& fm_;
    platform::TimeTrap& trap_;
    const uint8_t* tune_ = nullptr;
    uint32_t length_ = 0;

    int16_t musicState_ = 0;      // 1 playing, 0 stopped
    bool musicReady_ = false;     // the timer interrupt is hooked for music
    int16_t ticksPerQuarter = 0;  // the file's division
    uint32_t readPos = 0;         // offset of the next byte to read
    int16_t runningStatus = 0;    // the current status byte; 2Fh once the track has ended
    uint32_t trackStart = 0;      // offset of the track's first event
    // Absolute tick times, unsigned so that sums of deltas wrap cleanly.
    uint32_t eventTime = 0;      // of the event about to be read
    uint32_t lastEventTime = 0;  // of the events last played
    bool endOfTrack = false;
    bool firstBatchDone = false;  // false until processEvents has run once in the program

    bool ranOut_ = false;        // a read went past the end of the tune
    uint32_t ticksPending_ = 0;  // the part of a long delta still to be counted down
    bool handlingOn_ = false;    // music events are served (off: dropped)
    bool inHandler_ = false;
};

}  // namespace playmus
