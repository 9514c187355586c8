// Builds the game's digitised sound: make the explosion and write it as a Creative Voice File.
//   space4-makesounds OUTPUT.voc
#include <cstdio>
#include <fstream>

#include "assets/sounds/Explosion.h"
#include "assets/sounds/VocFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s explode3.voc\n", argv[0]);
        return 2;
    }
    // About 11 kHz, synthesised at exactly the rate the card's time constant gives. Seven
    // seconds make the file larger than one 64 KB DMA page.
    constexpr uint8_t kTimeConstant = sounds::timeConstantFor(11025);
    std::vector<uint8_t> file =
        sounds::vocFile(sounds::explosion(sounds::rateOf(kTimeConstant), 7.0, 0x5EC7E3u), kTimeConstant);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
