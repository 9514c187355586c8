// Draws every picture of the game into the data folder.
//
//   space4-makepictures [--figures FILE] OUTDIR [FILE...]
//   space4-makepictures --icons OUTDIR
//
// With file names, only those are drawn (handy while working on one picture). --figures writes
// what the art's tests check of the view-window pictures, measured while they are drawn (see
// writeFigures). --icons draws the desktop icon at every size of the desktop's icon theme, as
// OUTDIR/NxN/apps/space4.png. Everything is drawn from fixed seeds, so the files are the same at
// every build, whatever the compiler and however many processors share the work.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "Pictures.h"
#include "ViewPictures.h"
#include "platform/host/Png.h"
#include "platform/kits/Pcx.h"

namespace {

std::vector<uint8_t> pcxBytes(const art::Indexed& picture) {
    platform::pcx::Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = picture.pixels;
    image.palette = picture.palette;
    return platform::pcx::encode(image);
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

// One line for each view-window picture: its file, the CRC-32 of the file's bytes (so that a
// reader can tell the figures belong to the file beside them), its error against its drawing
// (blurredError, display units 0..63) and the box of its subject, or "-" for a picture cut by
// the frame on purpose. Measuring needs the drawing before its palette, which only exists
// here, while the pictures are drawn.
bool writeFigures(const std::filesystem::path& path) {
    const std::vector<art::ViewPictureEntry> table = art::viewPictureTable();
    const std::vector<art::ViewPicture>& pictures = art::viewPictures();
    std::ofstream out(path);
    out << "# file crc32 blurred-error subject-left top right bottom\n";
    for (size_t k = 0; k < table.size(); ++k) {
        const std::vector<uint8_t> bytes = pcxBytes(pictures[k].indexed);
        char line[160];
        std::snprintf(line, sizeof line, "%s %08lx %.4f", table[k].file.c_str(),
                      crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())), double(pictures[k].error));
        out << line;
        if (const auto& box = pictures[k].drawing.subject)
            out << ' ' << box->left << ' ' << box->top << ' ' << box->right << ' ' << box->bottom << '\n';
        else out << " -\n";
    }
    return out.good();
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
    int first = 1;
    std::filesystem::path figures;
    if (std::string(argv[1]) == "--figures") {
        if (argc < 4) {
            std::cerr << "usage: space4-makepictures [--figures FILE] OUTDIR [FILE...]\n";
            return 2;
        }
        figures = argv[2];
        first = 3;
    }
    const std::filesystem::path out = argv[first];
    std::set<std::string> only(argv + first + 1, argv + argc);
    std::filesystem::create_directories(out / "icons", ignored);

    // Every picture is drawn at once, each spreading its rows over the processors too, so that
    // the cores stay busy while one picture waits for the others' palette.
    std::map<std::string, std::future<art::Indexed>> drawn;
    for (const art::PictureEntry& entry : art::pictureTable())
        if (only.empty() || only.count(entry.file))
            drawn[entry.file] = std::async(std::launch::async, entry.make);
    for (const art::PictureEntry& entry : art::pictureTable()) {
        if (!drawn.count(entry.file)) continue;
        if (!writeFile(out / entry.file, pcxBytes(drawn[entry.file].get()))) {
            std::cerr << (out / entry.file).string() << ": cannot write\n";
            return 1;
        }
    }
    if (!figures.empty() && !writeFigures(figures)) {
        std::cerr << figures.string() << ": cannot write\n";
        return 1;
    }
    if ((only.empty() || only.count("icons/space4.png")) && !writeIcon(out / "icons" / "space4.png"))
        return 1;
    return 0;
}
