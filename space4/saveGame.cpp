// Loading and saving the one saved game on drive C:, and making its directories on demand.
//
// A save never damages what is on disk: the DOS kit copies the old file with the thirteen records
// put in and puts the copy in the old file's place all or nothing. Any failure
// other than a missing directory is told in the message area, and the game goes on where it was,
// with nothing of the running game or of the old file lost.
#include <filesystem>
#include <string>
#include <vector>

#include "space4/Game.h"
#include "space4/SaveGameFile.h"

namespace space4 {

namespace {

using namespace platform;  // the DOS error codes

constexpr const char* kShownPath = "C:\\VELLICOR\\KESTRIUM\\SAVE.GAM";

void drawSaveText(Game& game, const std::string& text) {
    game.drawText(kMessageColour, kPanelColour, text, kMessageX, kLine1);
}

// The saved game's name as the player knows it, then what is wrong with it.
std::string savedGameText(const char* what) {
    std::string text = kShownPath;
    return text.append(what);
}

// What in the way of the saved game's path makes the file unusable, in the game's words; empty
// when the path itself is sound.
std::string obstacleOnPath(Game& game) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(game.dos().hostPath("c:\\"), ec)) return "DRIVE C: IS NOT READY.";
    const struct {
        const char* dosPath;
        const char* shown;
    } directories[] = {{SaveGameFile::kDirectory, "C:\\VELLICOR"},
                       {SaveGameFile::kSubdirectory, "C:\\VELLICOR\\KESTRIUM"}};
    for (const auto& d : directories) {
        const fs::path p = game.dos().hostPath(d.dosPath);
        if (fs::exists(p, ec) && !fs::is_directory(p, ec))
            return std::string(d.shown).append(" IS A FILE, NOT A DIRECTORY.");
    }
    if (fs::is_directory(game.dos().hostPath(SaveGameFile::kPath), ec))
        return savedGameText(" IS A DIRECTORY.");
    return {};
}

std::string failureText(Game& game, const char* action, int16_t error) {
    std::string why = obstacleOnPath(game);
    if (why.empty()) {
        switch (error) {
        case kDosDiskFull: why = "DISK FULL."; break;
        // A directory that could not be made, or a file that could not be made or replaced.
        case kDosPathNotFound:
        case kDosAccessDenied: why = "DRIVE C: IS WRITE-PROTECTED."; break;
        case kDosReadFault: why = "READ ERROR ON DRIVE C:."; break;
        case kDosReadOnlyFile: why = savedGameText(" IS WRITE-PROTECTED."); break;
        case kDosCannotRead: why = savedGameText(" CANNOT BE READ."); break;
        case kDosNotAFile: why = savedGameText(" IS NOT A FILE."); break;
        case kDosOutsideDrive: why = savedGameText(" LEADS OUTSIDE DRIVE C:."); break;
        case kDosManyLinks: why = savedGameText(" HAS MORE THAN ONE LINK."); break;
        case kDosLinkLoop: why = savedGameText(" LEADS INTO A LOOP OF LINKS."); break;
        case kDosLeadsNowhere: why = savedGameText(" LEADS NOWHERE."); break;
        default: why = "WRITE ERROR ON DRIVE C:."; break;
        }
    }
    return std::string(action).append(" FAILED: ").append(why);
}

// The failure in the message area until a key, then the plain ship's view again.
void reportFailure(Game& game, const char* action, int16_t error) {
    game.clearMessageArea();
    drawSaveText(game, failureText(game, action, error));
    game.waitForKey();
    game.clearMessageArea();
    game.showSpaceView();
}

}  // namespace

bool Game::loadGame() {
    bool directoriesMade = false;
    for (;;) {
        state.saveMarker = 0;
        // A missing file in an existing directory is made, empty: no game is found in it.
        std::vector<uint8_t> bytes;
        const int16_t error = dos().readFile(SaveGameFile::kPath, bytes, true, SaveGameFile::kWrittenLength);
        if (error == kDosPathNotFound && !directoriesMade) {
            if (!makeSaveDirectories()) return false;
            directoriesMade = true;
            continue;
        }
        if (error != kDosOk) {
            reportFailure(*this, "LOAD", error);
            return true;
        }

        state.saveMarker = SaveGameFile::readRecord(bytes, 1);
        if (state.saveMarker != 0) {
            // As stored, with no range test: whatever a hand-edited file holds is played with.
            for (int n = 2; n <= SaveGameFile::kRecords; ++n)
                state.*SaveGameFile::RecordTable[size_t(n - 1)] = SaveGameFile::readRecord(bytes, n);
            clearMessageArea();
            drawSaveText(*this, "GAME LOADED!");
            waitForKey();
            clearMessageArea();
            drawStatusBars();
        }
        showSpaceView();
        return true;
    }
}

bool Game::saveGame() {
    bool directoriesMade = false;
    for (;;) {
        state.saveMarker = 1;
        // Each record's two bytes; a longer file keeps its length and every other byte.
        std::vector<platform::FilePatch> records;
        for (int n = 1; n <= SaveGameFile::kRecords; ++n) {
            const auto value = uint16_t(state.*SaveGameFile::RecordTable[size_t(n - 1)]);
            records.push_back(
                {uint64_t(n - 1) * SaveGameFile::kRecordSize, {uint8_t(value & 0xFF), uint8_t(value >> 8)}});
        }
        const int16_t error = dos().patchFile(SaveGameFile::kPath, records);
        if (error == kDosPathNotFound && !directoriesMade) {
            if (!makeSaveDirectories()) return false;
            directoriesMade = true;
            continue;
        }
        if (error != kDosOk) {
            reportFailure(*this, "SAVE", error);
            return true;
        }

        // Over "SAVE GAME (Y/N)", without clearing: the nine blanks cover the prompt's tail.
        drawSaveText(*this, "GAME SAVED.         ");
        waitForKey();
        clearMessageArea();
        showSpaceView();
        return true;
    }
}

bool Game::makeSaveDirectories() {
    // DOS makes one level at a time; making an existing directory fails with access denied.
    const bool madeTop = dos().makeDirectory(SaveGameFile::kDirectory) == kDosOk;
    dos().makeDirectory(SaveGameFile::kSubdirectory);
    if (madeTop) return true;  // a fresh drive: the action runs again at once
    // "c:\vellicor" was there already: the player is asked again. When the directory still is
    // not there (a file holds one of the names, the drive takes no new directory), the action
    // runs again instead, finds the same fault and tells why.
    return dos().checkDirectory(SaveGameFile::kPath) != kDosOk;
}

}  // namespace space4
