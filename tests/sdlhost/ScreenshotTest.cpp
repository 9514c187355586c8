/*
 * Checks how a screenshot gets its file name, how a free name is found in a folder, and how the
 * pictures folder is read from user-dirs text. A fixed time replaces the clock, so whole names can
 * be compared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/sdl/Screenshot.h"

namespace platform {
namespace {

std::tm someSecond() {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;  // March
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

TEST(Screenshot, NamesCarryTheLocalTimeAndACountWithinTheSecond) {
    // Count 0 adds no suffix; higher counts are appended after a dash.
    EXPECT_EQ(screenshotFileName(someSecond(), 0), "space4-20240307-090503.png");
    EXPECT_EQ(screenshotFileName(someSecond(), 2), "space4-20240307-090503-2.png");
}

TEST(Screenshot, ANameTakenAlreadyIsNotOverwritten) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "sdlhost-shots";
    // Shots left by an earlier run would shift the count.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(nextScreenshotPath(folder, someSecond()).filename(), "space4-20240307-090503.png");
    // With the plain name and -1 both taken, the search has to go on to -2.
    std::ofstream(folder / "space4-20240307-090503.png") << "x";
    std::ofstream(folder / "space4-20240307-090503-1.png") << "x";
    EXPECT_EQ(nextScreenshotPath(folder, someSecond()).filename(), "space4-20240307-090503-2.png");
    std::filesystem::remove_all(folder);
}

TEST(Screenshot, ThePicturesFolderIsReadFromTheUserDirsFile) {
    const std::string userDirs =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "  XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // $HOME is replaced by the second argument, and the indent before the key is accepted.
    EXPECT_EQ(picturesDirFromUserDirs(userDirs, "/home/ann"), "/home/ann/Bilder");
    EXPECT_EQ(picturesDirFromUserDirs("XDG_PICTURES_DIR=\"/srv/pics\"", "/home/ann"), "/srv/pics");
    EXPECT_EQ(picturesDirFromUserDirs("XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ann"), "");
}

}  // namespace
}  // namespace platform
