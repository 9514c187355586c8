// Draws every picture of the game into the data folder.
//
//   space4-makepictures OUTDIR [FILE...]
//
// With file names, only those are drawn (handy while working on one picture). Everything is
// drawn from fixed seeds, so the files are the same at every build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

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

bool writeIcon(const std::filesystem::path& path) {
    const art::Indexed icon = art::makeIcon();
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
    const std::filesystem::path out = argv[1];
    std::set<std::string> only(argv + 2, argv + argc);
    std::error_code ignored;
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
