#pragma once
// YM3812 (OPL2) FM synthesis engine: the register image, nine channels of two operators, the
// rhythm section, envelope generators and LFOs, one output sample every 72 master clocks.
//
// This is the synthesis half of the chip, driven by the audio renderer in sample order. The
// timers and the status register live in OplTimers, on machine time (see OplTimers.h), because
// a program reads them long before any sound is rendered. Timer 1 is counted here as well, in
// samples, because in CSM mode its overflow keys every channel on.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/chips/Opl2Operator.h"

namespace chips {

struct Opl2Lane;  // a sounding channel while a segment renders (Opl2.cpp)

class Opl2 {
public:
    static constexpr uint32_t kMasterClock = 3'579'545;  // Hz
    static constexpr uint32_t kClocksPerSample = 72;
    static constexpr double kSampleRate = double(kMasterClock) / kClocksPerSample;  // 49,715.9 Hz

    Opl2();
    void reset();                            // power-on state: every register 0, all silent
    void write(uint8_t reg, uint8_t value);  // one register write (address, then data)
    uint8_t reg(uint8_t r) const;            // the register image, as last written
    void generate(int16_t* out, size_t n);   // the next n output samples, mono
    int16_t generate();                      // the next output sample
    int activeOperators() const;             // operators whose envelope has not run out
    // Nothing sounds and nothing can until a register is written: every envelope has run out
    // and neither rhythm mode nor the CSM timer keeps anything going. Its output is then 0.
    bool silent() const;
    // Its output is 0 until a register is written: as silent(), but rhythm mode may be on with
    // every drum run out (its noise and drum phases still run, unheard).
    bool mute() const;
    // n samples of a mute chip that nobody hears, left unproduced: its clocks, and in rhythm
    // mode its noise and drum phases, move on exactly as generate() would move them. Only while
    // mute().
    void skip(size_t n);

    // The samples of one segment share the LFOs' positions and the timers' state, so every
    // operator's phase step and level are worked out once for all of them. A segment ends at
    // the next tremolo step (64 samples) or vibrato step (1,024) where an operator follows it.
    static constexpr size_t kMaxSegment = 1024;

private:
    struct Channel {
        uint16_t fnum = 0;            // 10 bits, A0h and B0h bits 1-0
        uint8_t block = 0;            // B0h bits 4-2
        uint8_t keyCode = 0;          // 2·block + one F-number bit chosen by NOTE-SEL
        bool key = false;             // B0h bit 5
        uint8_t feedback = 0;         // C0h bits 3-1
        bool additive = false;        // C0h bit 0: both operators sound
        int16_t history[2] = {0, 0};  // the modulator's last two outputs, for feedback
    };
    opl2::Operator& op(int channel, int which) { return ops_[std::size_t(2 * channel + which)]; }
    void writeOperatorRegister(uint8_t reg, uint8_t value);
    void updateFrequency(int channel);
    void updateKeys();
    void updateWaves();
    void writeTimerControl(uint8_t value);
    size_t beginSegment(size_t n);
    void stepLfos();
    void advanceTimer1(size_t samples);
    void tickTimer1Csm();
    void pulseCsmKeys();
    void skipSilence(size_t n);
    void advanceDrums(size_t n);
    void advanceClocks(size_t n);
    void renderSegment(int16_t* out, size_t len);
    int vibratoOffset(int fnum) const;
    uint32_t segmentStep(const opl2::Operator& o, const Channel& ch) const;
    int segmentLevel(const opl2::Operator& o) const;
    using Lane = Opl2Lane;
    Lane makeLane(int channel, bool bassDrum);
    void storeLane(const Lane& lane);
    const int16_t* attenuated(int att) const;
    void renderLanes(Lane* lanes, size_t count, int32_t* acc, size_t from, size_t to);
    void renderGroup(Lane* lanes, size_t count, int32_t* acc, size_t len);
    void renderPairs(int32_t* acc, size_t len);
    void renderPercussion(int32_t* acc, size_t len);

    const int16_t* exp_;  // the shared exponent table
    std::array<uint8_t, 256> regs_{};
    std::array<opl2::Operator, 18> ops_{};
    std::array<Channel, 9> channels_{};

    bool waveSelect_ = false;   // 01h bit 5
    bool csm_ = false;          // 08h bit 7
    bool noteSel_ = false;      // 08h bit 6
    bool rhythm_ = false;       // BDh bit 5
    bool deepTremolo_ = false;  // BDh bit 7
    bool deepVibrato_ = false;  // BDh bit 6

    uint64_t counter_ = 0;       // samples since reset: the envelope clock (its low 32 bits)
    uint32_t segmentStart_ = 0;  // the counter of the segment's first sample
    int tremoloPos_ = 0;         // 0..209, one step every 64 samples
    int tremolo_ = 0;            // the tremolo attenuation now, envelope units
    int vibratoPos_ = 0;         // 0..7, one step every 1,024 samples
    uint32_t noise_ = 1;         // 23-bit shift register, clocked once per operator slot
    // Timer 1 in sample time, for CSM: a count from its preset to 256, one tick per 4 samples.
    bool timer1Running_ = false;
    int timer1Count_ = 0;
    int timer1Sub_ = 0;
    bool csmReleasePending_ = false;
};

}  // namespace chips
