// The README's example of a headless run, run as a reader would copy it: it must end in a
// screen worth looking at.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../harness/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The command that starts with "build/space4 --headless", with its continuation lines joined.
std::string headlessExample() {
    std::ifstream in(fs::path(SPACE4_SOURCE_DIR) / "README.md");
    std::string line, command;
    while (std::getline(in, line)) {
        if (command.empty() && line.rfind("build/space4 --headless", 0) != 0) continue;
        const bool more = !line.empty() && line.back() == '\\';
        command += more ? line.substr(0, line.size() - 1) : line;
        if (!more) break;
    }
    return command;
}

TEST(ReadmeExample, HeadlessRunEndsOnAScreenWorthSeeing) {
    std::string command = headlessExample();
    ASSERT_FALSE(command.empty()) << "README.md has no headless example";
    ASSERT_NE(command.find("--screenshot shot.png"), std::string::npos) << command;
    command.replace(0, std::string("build/space4").size(), SPACE4_BINARY);
    const fs::path dir = testing_support::freshFolder("readme");
    // A folder of its own for drive C:, so that the run cannot touch the user's saved game.
    const std::string run = "cd " + dir.string() + " && XDG_DATA_HOME=" + (dir / "home").string() + " " +
                            command + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << command;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str())) << image.message;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) << image.message;
    const auto lit = std::count_if(grey.begin(), grey.end(), [](uint8_t v) { return v > 24; });
    EXPECT_GT(lit, long(grey.size() / 4)) << "the screenshot is nearly black";
}

}  // namespace
