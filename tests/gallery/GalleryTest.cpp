// The picture gallery against the game: the gallery's title shot must show the title's texts as
// the game draws them. Both are read as the PNG files they write.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../harness/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // three bytes a pixel, row by row
    const uint8_t* at(int x, int y) const { return &pixels[3 * (size_t(y) * width + x)]; }
};

Rgb readPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width), out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    return out;
}

int run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

// The band of the title line (y = 140) and the credit line (y = 175), above the burst, which
// reaches no higher than y = 200 and differs between the two.
TEST(Gallery, TitleShotShowsTheGamesTitleTexts) {
    const fs::path dir = testing_support::freshFolder("gallery");
    const fs::path gallery = fs::path(SPACE4_BINARY).parent_path() / "tools" / "gallery" / "space4-gallery";
    ASSERT_TRUE(fs::exists(gallery)) << gallery << " is not built";
    ASSERT_EQ(run(gallery.string() + " " + (dir / "shots").string() + " --data " + SPACE4_DATA_DIR_FOR_TESTS),
              0);
    // With no keys the run ends at the title's first wait for a key.
    ASSERT_EQ(
        run(std::string(SPACE4_BINARY) + " --headless --nosound --data " + SPACE4_DATA_DIR_FOR_TESTS +
            " --drive-c " + (dir / "c").string() + " --keys '' --screenshot " + (dir / "game.png").string()),
        0);
    const Rgb game = readPng(dir / "game.png"), shot = readPng(dir / "shots" / "title-burst.png");
    ASSERT_EQ(game.width, 640);
    ASSERT_EQ(shot.width, 640);
    for (int y = 130; y < 195; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_TRUE(std::equal(game.at(x, y), game.at(x, y) + 3, shot.at(x, y)))
                << "(" << x << ", " << y << ")";
}

}  // namespace
