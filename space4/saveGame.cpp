// Loading and saving the one saved game on drive C:, and making its directories on demand.
//
// A save never damages what is on disk: the new content (the old file's bytes with the thirteen
// records put in) is built in memory and put in the old file's place all or nothing. Any failure
// other than a missing directory is told in the message area, and the game goes on where it was,
// with nothing of the running game or of the old file lost.
#include <filesystem>
#include <string>
#include <vector>

#include "space4/Game.h"
#include "space4/SaveGameFile.h"

namespace space4 {

namespace {

using platform::kDosAccessDenied;
using platform::kDosDiskFull;
using platform::kDosFileNotFound;
using platform::kDosOk;
using platform::kDosPathNotFound;
using platform::kDosReadFault;

// The DOS kit reads at most this much of a file; a saved game that long would come back shorter
// from a rewrite, so it is left alone.
constexpr size_t kLongestFileRead = size_t(1) << 20;
// Our own code for that case, beside the DOS error codes.
constexpr int16_t kFileTooLong = -1;

void drawSaveText(Game& game, const std::string& text) {
    game.drawText(kMessageColour, kPanelColour, text, kMessageX, kLine1);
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
            return std::string(d.shown) + " IS A FILE, NOT A DIRECTORY.";
    }
    if (fs::is_directory(game.dos().hostPath(SaveGameFile::kPath), ec))
        return "C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS A DIRECTORY.";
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
        case kFileTooLong: why = "C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS TOO LONG."; break;
        default: why = "WRITE ERROR ON DRIVE C:."; break;
        }
    }
    return std::string(action) + " FAILED: " + why;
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
        const int16_t error = dos().readFile(SaveGameFile::kPath, bytes, true);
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
        std::vector<uint8_t> bytes;
        int16_t error = dos().readFile(SaveGameFile::kPath, bytes, false);
        if (error == kDosFileNotFound) error = kDosOk;  // the first save makes the file
        if (error == kDosPathNotFound && !directoriesMade) {
            if (!makeSaveDirectories()) return false;
            directoriesMade = true;
            continue;
        }
        if (error == kDosOk && bytes.size() >= kLongestFileRead) error = kFileTooLong;
        if (error == kDosOk) {
            // A longer file keeps its length and every byte outside the thirteen values.
            for (int n = 1; n <= SaveGameFile::kRecords; ++n)
                SaveGameFile::writeRecord(bytes, n, state.*SaveGameFile::RecordTable[size_t(n - 1)]);
            error = dos().replaceFile(SaveGameFile::kPath, bytes);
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
