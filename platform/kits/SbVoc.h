#pragma once
// SBVOC: the Sound Blaster's DSP (base + 6/Ah/Ch/Eh), DMA channel 1 and one IRQ; plays the
// Creative Voice File block chain in conventional memory in the background.
//
// Playback is interrupt driven: dspPlay starts the first transfer and the IRQ handler starts
// each following one (the next piece of a block, or the next block), so the game never waits.
// The handler is hooked only while a chain plays or the interrupt is being tested.
#include <cstdint>

#include "platform/machine/Machine.h"

namespace platform {

class SbVoc {
public:
    explicit SbVoc(Machine& machine);
    ~SbVoc();

    int16_t dspSetPort(int16_t port);  // 210h..260h by 10h (default 220h), else -1
    int16_t dspSetIrq(int16_t irq);    // 2, 3, 5, 7 (default 7), else -1
    int16_t dspInit();                 // 0 ok, 1 old DSP, 2 no DSP, 3 no interrupt
    void dspSpeaker(int16_t on);
    int16_t dspPlay(uint32_t address);             // physical address of a block chain; 1 if busy
    int16_t dspStatus(int16_t& x, int16_t& rate);  // 0 idle, else playing
    void dspStop();

    int16_t port() const { return port_; }
    int16_t irq() const { return irq_; }

private:
    // Where the walk through the block chain stands.
    struct Chain {
        uint32_t next = 0;      // physical address of the next block's type byte
        uint32_t data = 0;      // the current block's next sample byte
        uint32_t dataLeft = 0;  // and how many are still to play
        uint8_t timeConstant = 0;
        bool extended = false;  // a type 8 block set the settings of the next type 1
        uint8_t extendedTc = 0;
        uint8_t extendedPack = 0;
        uint32_t loopStart = 0;  // the block after the repeat start
        uint16_t loopsLeft = 0;
        bool inLoop = false;
        bool endless = false;
        uint16_t marker = 0;
    };
    enum class Hook { None, Test, Play };

    // DSP access through the ports; every wait is bounded, so a missing card never hangs.
    bool writeDsp(uint8_t value);
    int readDsp();  // the next byte, or -1 when none comes within the timeout
    bool resetDsp();
    bool interruptArrives();

    void hook(Hook mode);
    void unhook();
    void onIrq();
    void maskChannel();
    void programDma(uint32_t address, uint32_t length);

    // Block chain.
    void playOn();
    bool startNextBlock();
    bool beginData(uint32_t address, uint32_t length);
    void startPiece();
    void startSilence(uint32_t samples, uint8_t timeConstant);
    void finish();
    bool readByte(uint32_t address, uint8_t& value) const;
    bool readWord(uint32_t address, uint16_t& value) const;

    Machine& machine_;
    int16_t port_ = 0x220;
    int16_t irq_ = 7;
    bool cardReady_ = false;  // dspInit succeeded at this port and IRQ
    bool playing_ = false;
    Hook hooked_ = Hook::None;
    int hookedIrq_ = -1;
    Machine::Handler oldHandler_;
    bool testIrqSeen_ = false;
    Chain chain_;
};

}  // namespace platform
