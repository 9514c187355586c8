#pragma once
// The layout of the saved game "c:\vellicor\kestrium\save.gam": fixed records of 128 bytes,
// record n (from 1) at byte (n - 1) * 128, each holding one 16-bit signed value, little-endian,
// in its first two bytes. The other 126 bytes of a record are never written by the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "space4/GameState.h"

namespace space4 {

struct SaveGameFile {
    static constexpr const char* kPath = "c:\\vellicor\\kestrium\\save.gam";
    // The two directories, spelt exactly so: DOS does not tell the cases apart.
    static constexpr const char* kDirectory = "c:\\vellicor";
    static constexpr const char* kSubdirectory = "C:\\vellicor\\kestrium";

    static constexpr size_t kRecordSize = 128;
    static constexpr int kRecords = 13;
    // Twelve whole records and the value of the thirteenth: 1,538 bytes.
    static constexpr size_t kWrittenLength = (kRecords - 1) * kRecordSize + 2;

    // The field of every record, record 1 first. Record 1 is the marker: 0 means no game.
    static constexpr std::array<int16_t GameState::*, kRecords> RecordTable = {
        &GameState::saveMarker, &GameState::shipX,        &GameState::shipY,        &GameState::fuel,
        &GameState::food,       &GameState::torpedoPower, &GameState::laserPower,   &GameState::speed,
        &GameState::hasBlueOrb, &GameState::hasRing,      &GameState::hasParchment, &GameState::soundMode,
        &GameState::hull,
    };

    // Record n of bytes; bytes beyond the end read as zero, so a short file gives 0s.
    static int16_t readRecord(const std::vector<uint8_t>& bytes, int n);
    // Puts value into record n, growing bytes with zeros where it is too short; nothing else of
    // bytes changes.
    static void writeRecord(std::vector<uint8_t>& bytes, int n, int16_t value);
};

}  // namespace space4
