#pragma once
// Renders one register stream through our OPL2 and through the published emulators of
// libadplug, and measures what the ear hears: pitch, level, envelope timing and spectrum.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace opl2test {

constexpr int kRate = 49716;  // every emulator renders at the chip's own rate

// A register write at a sample position.
struct RegWrite {
    int64_t sample;
    uint8_t reg, value;
};
using Stream = std::vector<RegWrite>;

enum class Emulator { Ours, Nuked, Mame, Ken, Woody };
const char* name(Emulator e);

// Renders `samples` mono samples with the writes applied at their sample positions.
std::vector<double> render(Emulator e, const Stream& stream, int64_t samples);

// --- measures ---
double rmsDb(const std::vector<double>& x, size_t from, size_t to);  // dB re full scale (32768)
// Frequency of the strongest component within ±½ semitone of `expectedHz`, in Hz.
double peakFrequency(const std::vector<double>& x, size_t from, size_t to, double expectedHz);
double cents(double f, double ref);
// Magnitudes (dB, relative to the strongest) of harmonics 1..n of f0.
std::vector<double> harmonicsDb(const std::vector<double>& x, size_t from, size_t to, double f0, int n);
std::vector<double> powerSpectrum(const std::vector<double>& x, size_t from, size_t to);
double spectralCentroid(const std::vector<double>& x, size_t from, size_t to);  // Hz
// Energy in octave bands from 62.5 Hz up, dB relative to the whole spectrum.
std::vector<double> octaveBandsDb(const std::vector<double>& x, size_t from, size_t to);
// Short-time RMS level in dB, one value per `hop` samples (frames of `frame` samples).
std::vector<double> envelopeDb(const std::vector<double>& x, size_t frame, size_t hop);
// First frame index at or after `from` where the envelope falls to or below `level` dB (or rises
// to or above it when rising is true); -1 if never.
long crossing(const std::vector<double>& env, size_t from, double level, bool rising);

// First sample whose magnitude exceeds `threshold`; the emulators differ by a few samples in
// how soon a key-on is heard, which the timing measures discount.
size_t onset(const std::vector<double>& x, double threshold = 64);
// Root-mean-square difference of two dB profiles, each floored at `floorDb` first.
double profileDistance(const std::vector<double>& a, const std::vector<double>& b, double floorDb);

// A register stream builder for one channel's two operators.
struct Patch {
    uint8_t am_vib_egt_ksr_mult[2] = {0x01, 0x01};
    uint8_t ksl_tl[2] = {0x00, 0x00};
    uint8_t ar_dr[2] = {0xF0, 0xF0};
    uint8_t sl_rr[2] = {0x00, 0x0F};
    uint8_t wave[2] = {0, 0};
    uint8_t fb_con = 0x00;
};
void setPatch(Stream& s, int64_t at, int channel, const Patch& p);
void keyOn(Stream& s, int64_t at, int channel, int fnum, int block);
void keyOff(Stream& s, int64_t at, int channel, int fnum, int block);
double frequencyOf(int fnum, int block, double mult = 1.0);
int operatorOffset(int channel, int which);

}  // namespace opl2test
