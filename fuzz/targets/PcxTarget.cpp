// PCX pictures: the codec on its own, then the picture kit reading the file as the game does.
#include "fuzz/targets/FuzzTargets.h"
#include "fuzz/targets/Support.h"
#include "platform/kits/Graphics.h"
#include "platform/kits/Pcx.h"
#include "platform/machine/Machine.h"

namespace fuzzing {

void fuzzPcx(Bytes bytes) {
    constexpr size_t kMostRoundTripPixels = 64 * 1024;
    namespace pcx = platform::pcx;
    std::string whyInfo, whyDecode;
    const auto info = pcx::info(bytes, &whyInfo);
    const auto image = pcx::decode(bytes, &whyDecode);
    FUZZ_CHECK(info || !whyInfo.empty());
    if (!image) {
        FUZZ_CHECK(!whyDecode.empty());
    } else {
        // What decodes has a header that reads, and says the same.
        FUZZ_CHECK(info);
        FUZZ_CHECK(info->width == image->width && info->height == image->height);
        FUZZ_CHECK(info->palette == image->palette);
        FUZZ_CHECK(image->width >= 1 && image->width <= pcx::kMaxDimension);
        FUZZ_CHECK(image->height >= 1 && image->height <= pcx::kMaxDimension);
        FUZZ_CHECK(image->pixels.size() == size_t(image->width) * size_t(image->height));
        // The encoder writes any picture so that it decodes to itself (tried on the smaller ones:
        // a full screen of it costs more than the rest of the run).
        if (image->pixels.size() <= kMostRoundTripPixels) {
            const auto again = pcx::decode(pcx::encode(*image));
            FUZZ_CHECK(again && again->pixels == image->pixels && again->palette == image->palette);
        }
    }

    // The kit: header, palette and the picture drawn where the game draws its two kinds.
    static const std::filesystem::path folder = [] {
        auto p = scratchDir() / "pcx";
        std::filesystem::create_directories(p);
        return p;
    }();
    writeFile(folder / "fuzz.pcx", bytes);
    // One kit for the whole run: it tells of an unreadable picture once per name, not per input.
    struct Rig {
        platform::VirtualClock clock;
        platform::Machine machine{clock};
        QuietConsole console;
        platform::Trace trace;
        platform::DataDirectory data{folder};
        platform::Graphics gfx{machine, console, trace, data};
    };
    static Rig rig;
    platform::Graphics& gfx = rig.gfx;
    gfx.forgetPictures();  // each input rewrites the one file
    gfx.setGraphicsMode();
    int16_t width = 0, height = 0, colours = 0;
    std::array<uint8_t, 768> palette{};
    const int16_t infoResult = gfx.pcxInfo("FUZZ.PCX", width, height, colours, palette);
    FUZZ_CHECK((infoResult == 0) == bool(info));
    if (infoResult == 0) {
        for (uint8_t& c : palette) c = uint8_t(c / 4);
        gfx.writePalette(palette, 0, 255);
    }
    // In the view window: a larger picture runs off the right and bottom edges.
    FUZZ_CHECK((gfx.pcxPut(1, 160, 20, "fuzz.pcx") == 0) == bool(image));
    if (image && image->pixels.size() <= kMostRoundTripPixels) gfx.pcxPut(1, -32768, 32767, "fuzz.pcx");
}

}  // namespace fuzzing
