#pragma once
// fmaccess: FM voices and instruments between the music sequencer and the chip's registers.
// Melodic mode: voices 0-8. Percussion mode: 0-5 melodic, 6 bass drum, 7 snare, 8 tom-tom,
// 9 cymbal, 10 hi-hat.
#include <array>
#include <cstdint>

#include "platform/kits/FmMusic.h"

namespace fmaccess {

// 28 bytes: 0-12 the modulator, 13-25 the carrier in the same order, 26-27 the wave selects.
struct InstrumentRecord {
    std::array<uint8_t, 28> bytes{};
};

// What the sequencer drives; tests put a recorder in its place.
class FmLayer {
public:
    virtual ~FmLayer() = default;
    virtual int16_t fmInit(int16_t port) = 0;
    virtual void fmSetPercussion(int16_t on) = 0;
    virtual void fmLoadInstrument(int16_t voice, const uint8_t* record) = 0;
    virtual void fmSetVolume(int16_t voice, int16_t volume) = 0;
    virtual void fmNoteOn(int16_t voice, int16_t note) = 0;
    virtual void fmNoteOff(int16_t voice) = 0;
    virtual void fmPitchBend(int16_t voice, int16_t bend) = 0;
    virtual void fmSetBendRange(int16_t range) = 0;
};

class FmAccess final : public FmLayer {
public:
    explicit FmAccess(platform::FmMusic& kit);

    int16_t fmInit(int16_t port) override;
    void fmInitVoices();
    void fmSetPercussion(int16_t on) override;
    void fmLoadDefaults();
    void fmApplyInstrument(int16_t voice);
    void fmLoadInstrument(int16_t voice, const uint8_t* record) override;
    void fmSetVolume(int16_t voice, int16_t volume) override;
    void fmNoteOn(int16_t voice, int16_t note) override;
    void fmNoteOff(int16_t voice) override;
    void fmPitchBend(int16_t voice, int16_t bend) override;
    void fmSetBendRange(int16_t range) override;
    void fmResetWaves(int16_t enable);

    // Module state, readable for tests.
    const InstrumentRecord& instrument(int voice) const { return instrumentTable[voice]; }
    int16_t voiceLimit() const { return voiceLimit_; }
    int16_t bendRange() const { return bendRange_; }
    int16_t voiceNote(int voice) const { return voiceNote_[voice]; }
    int16_t voiceVolume(int voice) const { return voiceVolume_[voice]; }
    int16_t voiceBend(int voice) const { return voiceBend_[voice]; }
    int16_t voiceAdditive(int voice) const { return voiceAdditive_[voice]; }
    bool percussion() const { return percussion_; }

private:
    static bool validVoice(int16_t voice) { return voice >= 0 && voice <= 10; }
    // Voices 7-10 of percussion mode have one operator and share their channels.
    bool singleOperator(int16_t voice) const { return percussion_ && voice > 6; }

    platform::FmMusic& kit_;
    std::array<InstrumentRecord, 11> instrumentTable{};
    int16_t voiceLimit_ = 8;
    int16_t bendRange_ = 1;
    std::array<int16_t, 11> voiceAdditive_{};
    std::array<int16_t, 11> voiceNote_{};
    std::array<int16_t, 11> voiceVolume_{};
    std::array<int16_t, 11> voiceBend_{};
    bool percussion_ = false;
};

}  // namespace fmaccess
