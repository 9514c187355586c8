#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/host/web/DriveWatch.h"
#include "platform/host/web/WebKeys.h"

namespace platform {
namespace {

struct KeyCase {
    const char* key;
    bool alt, ctrl;
    PageKey kind;
    std::string dosKey;
};

TEST(WebKeys, BrowserKeysBecomeTheKeysOfThePc) {
    const KeyCase cases[] = {
        {"ArrowLeft", false, false, PageKey::Game, std::string{'\0', char(75)}},
        {"ArrowDown", false, false, PageKey::Game, std::string{'\0', char(80)}},
        {"F5", false, false, PageKey::None, ""},  // the browser reloads
        {"F10", false, false, PageKey::None, ""},
        {"PageDown", false, false, PageKey::None, ""},
        {"Tab", false, false, PageKey::None, ""},  // moves between the page's buttons
        {"Escape", false, false, PageKey::Game, "\x1b"},
        {"Enter", false, false, PageKey::Game, "\r"},
        {" ", false, false, PageKey::Game, " "},
        {"Y", false, false, PageKey::Game, "Y"},  // shift and layout already applied
        {"3", false, false, PageKey::Game, "3"},
        {"<", false, false, PageKey::Game, "<"},
        {"Enter", true, false, PageKey::ToggleFullscreen, ""},
        {"F11", false, false, PageKey::ToggleFullscreen, ""},
        {"R", false, true, PageKey::None, ""},          // Ctrl+Shift+R reloads the page
        {"t", false, true, PageKey::None, ""},          // Ctrl+T opens a tab
        {"r", false, true, PageKey::Speech, ""},        // Ctrl+R: the narrator says it again
        {"s", false, true, PageKey::Speech, ""},        // Ctrl+S: the ship's status
        {"Control", false, true, PageKey::Speech, ""},  // Ctrl alone silences it
        {"Shift", false, false, PageKey::None, ""},
        {"Dead", false, false, PageKey::None, ""},
        {"\xc3\xa9", false, false, PageKey::None, ""},  // a character the PC's keyboard lacks
        {"F12", false, false, PageKey::None, ""},       // the browser's developer tools
    };
    for (const KeyCase& c : cases) {
        const WebKeyPress press = translateWebKey(c.key, c.alt, c.ctrl, false);
        EXPECT_EQ(press.kind, c.kind) << c.key;
        EXPECT_EQ(press.dosKey, c.dosKey) << c.key;
    }
}

TEST(DriveWatch, NoticesAFileReplacedByOneOfTheSameSize) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart; the removal clears leftovers from an
    // earlier run with the same id.
    const fs::path root = fs::temp_directory_path() / ("space4-drivewatch-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The file lies two folders down, so the watch has to look below the root.
    fs::create_directories(root / "vellicor" / "kestrium");
    const fs::path file = root / "vellicor" / "kestrium" / "save.gam";
    std::ofstream(file) << "AAAA";

    DriveWatch watch(root);
    // The constructor has already taken in the existing file, so nothing counts as new yet.
    EXPECT_FALSE(watch.changed());

    // A save writes a temporary file and renames it over the old one: same name, same size.
    const fs::path temporary = file.string() + ".new";
    std::ofstream(temporary) << "BBBB";
    // Both writes could land on the same time stamp where the clock of the file system is coarse,
    // so a later one is set by hand. Renaming keeps it.
    fs::last_write_time(temporary, fs::last_write_time(file) + std::chrono::milliseconds(5));
    fs::rename(temporary, file);
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());

    fs::remove_all(root);
    EXPECT_TRUE(watch.changed());  // the drive gone is a change too
    EXPECT_FALSE(watch.changed());
}

}  // namespace
}  // namespace platform
