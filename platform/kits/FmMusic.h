#pragma once
// FMMUSIC: the OPL2's registers, through ports 388h/389h. The kit keeps an image of every
// register and each setter writes only the bits it names.
#include <array>
#include <cstdint>

#include "platform/machine/Machine.h"

namespace platform {

class FmMusic {
public:
    explicit FmMusic(Machine& machine);

    void oplSetPort(uint16_t port);  // default 388h
    int16_t oplReset();              // 01h..F4h to 0, timer test: 0 chip answers, -1 not
    void oplSetRhythm(int16_t on);
    void oplSetWaveEnable(int16_t on);
    void oplSetCsm(int16_t on);
    void oplSetNoteSel(int16_t on);
    void oplSetAmDepth(int16_t on);
    void oplSetVibDepth(int16_t on);
    // Operator setters: low byte first operator, high byte second; voices 7-10 in rhythm mode
    // have one operator (low byte). A byte with bit 7 set is skipped (not by oplSetWave).
    void oplSetAm(int16_t voice, uint16_t value);
    void oplSetVib(int16_t voice, uint16_t value);
    void oplSetEg(int16_t voice, uint16_t value);
    void oplSetKsr(int16_t voice, uint16_t value);
    void oplSetMult(int16_t voice, uint16_t value);
    void oplSetKsl(int16_t voice, uint16_t value);
    void oplSetLevel(int16_t voice, uint16_t value);
    void oplSetAttack(int16_t voice, uint16_t value);
    void oplSetDecay(int16_t voice, uint16_t value);
    void oplSetSustain(int16_t voice, uint16_t value);
    void oplSetRelease(int16_t voice, uint16_t value);
    void oplSetWave(int16_t voice, uint16_t value);
    void oplSetFeedback(int16_t voice, int16_t value);    // voice <= 8
    void oplSetConnection(int16_t voice, int16_t value);  // voice <= 8
    void oplKey(int16_t voice, int16_t on);
    void oplSetPitch(int16_t voice, int16_t note, int16_t key, int16_t bend, int16_t range);

    uint8_t reg(uint8_t r) const { return image_[r]; }  // the register image

private:
    // The register addresses of a voice's operators in the current mode: -1 where there is none.
    struct VoiceOperators {
        int first = -1, second = -1;
    };
    VoiceOperators operatorsOf(int16_t voice) const;
    void writeRegister(uint8_t reg, uint8_t value);
    // Read-modify-write of the image: only the bits in mask change.
    void writeBits(uint8_t reg, uint8_t mask, uint8_t bits);
    // One operator setter: each byte of value goes into the field (mask, shift) of register
    // base + operator offset, unless it has bit 7 set and skipFlagged.
    void setOperatorField(int16_t voice, uint16_t value, uint8_t base, uint8_t mask, int shift,
                          bool skipFlagged = true);

    Machine& machine_;
    uint16_t port_ = 0x388;
    std::array<uint8_t, 256> image_{};
    bool rhythm_ = false;  // BDh bit 5 as last set: decides how voices 6-10 map
};

void farCopy(const uint8_t* src, uint8_t* dst, uint32_t count);

}  // namespace platform
