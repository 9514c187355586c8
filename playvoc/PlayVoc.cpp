#include "playvoc/PlayVoc.h"

#include <array>
#include <cctype>

#include "platform/machine/Machine.h"

namespace playvoc {

namespace {

constexpr std::array<int16_t, 6> kPortTable = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260};
constexpr std::array<int16_t, 4> kIrqTable = {2, 3, 5, 7};

constexpr char kIdentification[] = "CREATIVE VOICE FILE";
constexpr uint32_t kIdentificationLength = sizeof kIdentification - 1;  // 19
constexpr uint32_t kOffsetField = 20;  // offset of the first block, low byte first

// Whether bytes (at least the identification's length) begin with the identification text, in
// any case.
bool identified(const uint8_t* bytes) {
    for (uint32_t i = 0; i < kIdentificationLength; ++i)
        if (std::toupper(bytes[i]) != kIdentification[i]) return false;
    return true;
}

uint16_t firstBlockOffset(const uint8_t* header) {
    return uint16_t(header[kOffsetField] | header[kOffsetField + 1] << 8);
}

}  // namespace

const char* voiceFault(const uint8_t* file, uint32_t length) {
    if (!file || length < kIdentificationLength || !identified(file)) return nullptr;
    if (length < kOffsetField + 2 || firstBlockOffset(file) >= length)
        return "its first block lies past its end";
    return nullptr;
}

PlayVoc::PlayVoc(platform::SbVoc& sb, const uint8_t* memory) : sb_(sb), memory_(memory) {}

int16_t PlayVoc::voiceInit(int16_t& port, int16_t& irq, int16_t dma) {
    (void)dma;  // the card is always driven on DMA channel 1
    if (port < 1 || irq < 1) {
        int16_t r = 2;
        for (int16_t p : kPortTable)
            for (int16_t q : kIrqTable) {
                sb_.dspSetPort(p);
                sb_.dspSetIrq(q);
                r = sb_.dspInit();
                if (r == 0) {
                    port = p;
                    irq = q;
                    return 0;
                }
            }
        return r;
    }
    int16_t r = sb_.dspSetPort(port);
    if (r == 0) r = sb_.dspSetIrq(irq);
    if (r == 0) r = sb_.dspInit();
    return r;
}

uint32_t PlayVoc::chainStart(uint32_t address) const {
    // A buffer too close to the top of memory to hold a header is played as a bare chain.
    if (address > platform::Machine::kMemorySize - (kOffsetField + 2)) return address;
    const uint8_t* header = memory_ + address;
    if (!identified(header)) return address;
    return address + firstBlockOffset(header);
}

int16_t PlayVoc::voicePlayBuffer(uint32_t address) {
    uint32_t start = chainStart(address);
    int16_t x, rate;
    int16_t status = sb_.dspStatus(x, rate);
    if (status == 0) {
        sb_.dspSpeaker(1);
        sb_.dspPlay(start);
    }
    return status;
}

void PlayVoc::voiceStop() { sb_.dspStop(); }

}  // namespace playvoc
