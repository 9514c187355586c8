// Draws every picture of the game into the data folder.
//
//   space4-makepictures OUTDIR [FILE...]
//   space4-makepictures --icons OUTDIR
//
// With file names, only those are drawn (handy while working on one picture). --icons draws the
// desktop icon at every size of the desktop's icon theme, as OUTDIR/NxN/apps/space4.png.
// Everything is drawn from fixed seeds, so the files are the same at every build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "Pictures.h"
#include "platform/host/Png.h"
#include "platform/kits/Pcx.h"

namespace {

bool writePcx(const std::filesystem::path& path, const art::Indexed& picture) {
    platform::pcx::Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = picture.pixels;
    image.palette = picture.palette;
    const std::vector<uint8_t> bytes = platform::pcx::encode(image);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

// The sizes, in pixels, that desktops look for in the hicolor icon theme.
constexpr int kIconSizeTable[] = {16, 32, 48, 64, 128, 256};

bool writeIcon(const std::filesystem::path& path, int size = 64) {
    const art::Indexed icon = art::makeIcon(size);
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = icon.palette[i] >> 2;
    std::string error;
    if (!platform::writePng(path.string(), icon.pixels.data(), icon.width, icon.height, palette, &error)) {
        std::cerr << error << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: space4-makepictures OUTDIR [FILE...]\n";
        return 2;
    }
    std::error_code ignored;
    if (std::string(argv[1]) == "--icons") {
        if (argc != 3) {
            std::cerr << "usage: space4-makepictures --icons OUTDIR\n";
            return 2;
        }
        for (int size : kIconSizeTable) {
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path folder = std::filesystem::path(argv[2]) / name / "apps";
            std::filesystem::create_directories(folder, ignored);
            if (!writeIcon(folder / "space4.png", size)) return 1;
        }
        return 0;
    }
    const std::filesystem::path out = argv[1];
    std::set<std::string> only(argv + 2, argv + argc);
    std::filesystem::create_directories(out / "icons", ignored);

    for (const art::PictureEntry& entry : art::pictureTable()) {
        if (!only.empty() && !only.count(entry.file)) continue;
        if (!writePcx(out / entry.file, entry.make())) {
            std::cerr << (out / entry.file).string() << ": cannot write\n";
            return 1;
        }
    }
    if ((only.empty() || only.count("icons/space4.png")) && !writeIcon(out / "icons" / "space4.png")) return 1;
    return 0;
}
