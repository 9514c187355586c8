#pragma once
// From a drawn picture to 256 palette entries: some entries are fixed by the game (the panel
// colours, the lights, the marker colours), the rest are chosen to suit the picture.
#include <array>
#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace art {

struct Colour6 {
    uint8_t r = 0, g = 0, b = 0;  // display units, 0..63
};

struct PalettePlan {
    std::array<bool, 256> free{};       // entries the picture's own colours may take
    std::array<bool, 256> fixed{};      // entries with a colour given in `colour`
    std::array<bool, 256> artMayUse{};  // fixed entries the drawing may also be mapped to
    std::array<Colour6, 256> colour{};

    void fix(int index, Colour6 c, bool artUse = false) {
        fixed[index] = true;
        free[index] = false;
        artMayUse[index] = artUse;
        colour[index] = c;
    }
    void freeRange(int first, int last) {
        for (int i = first; i <= last; ++i)
            if (!fixed[i]) free[i] = true;
    }
};

// An indexed picture with its palette as a PCX file stores it: 8-bit components whose
// quarter is the display value.
struct Indexed {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 768> palette{};
};

// Pixels of `forced` that are 0 or more keep that palette index; the others are mapped to the
// free and usable fixed entries, with error diffusion of strength `dither` (0 = none), each
// pixel passing on at most `edge` display units of error in each channel.
Indexed quantize(const Canvas& display, const PalettePlan& plan, float dither = 0.75f,
                 const std::vector<int16_t>* forced = nullptr, float edge = 8.0f);

// `plan` with every free entry fixed to a colour chosen for all `displays` together, and open to
// all of them: pictures quantised to it share one palette. Each picture's colours weigh by the
// pixels they cover, times its share (1 where `shares` has none).
PalettePlan sharedPlan(const PalettePlan& plan, const std::vector<const Canvas*>& displays,
                       const std::vector<float>& shares = {});

// How far a quantised picture strays from its drawing (display values 0..1) as the eye sees
// it, a dither's grain blurred away: both blurred by `sigma` pixels, the root of the mean
// squared difference of their components, in display units (0..63).
float blurredError(const Canvas& display, const Indexed& picture, float sigma = 1.0f);

uint8_t storedComponent(uint8_t sixBit);

}  // namespace art
