#pragma once
// The one record of every game value. Integer fields are 16-bit signed, as the game's arithmetic
// is; strings have variable length. At launch, and again when play again resets the record,
// every integer is 0, every string empty and every buffer zero-filled: a value-initialised
// GameState is exactly that.
#include <array>
#include <cstdint>
#include <string>

namespace space4 {

// A file held in conventional memory as back-to-back 8,192-byte blocks.
struct BlockBuffer {
    static constexpr uint32_t kBlockSize = 8192;
    uint32_t address = 0;         // physical address of the first block; 0 when none
    uint16_t blocks = 0;          // blocks the file in it takes
    uint16_t capacityBlocks = 0;  // blocks reserved at address
    uint32_t length = 0;          // bytes of file in it
};

struct GameState {
    // Ship and quest.
    int16_t shipX = 0;
    int16_t shipY = 0;
    int16_t fuel = 0;
    int16_t food = 0;
    int16_t torpedoPower = 0;
    int16_t laserPower = 0;
    int16_t speed = 0;
    int16_t hasBlueOrb = 0;
    int16_t hasRing = 0;
    int16_t hasParchment = 0;
    int16_t hull = 0;
    int16_t shields = 0;
    int16_t energy = 0;
    int16_t shieldUpgrade = 0;

    // Control and display.
    int16_t soundMode = 0;      // 2 card found, 1 on again, -1 switched off, 0 no card
    int16_t mapView = 0;        // 0 galactic map, 1 ship's view
    int16_t gameOverCause = 0;  // 1 fuel, 2 food
    int16_t saveMarker = 0;

    // Shared working values.
    int16_t randomRoll = 0;
    std::string lastKey;
    std::string xReadout;
    std::string yReadout;
    std::string pictureName;
    std::string soundFileName;

    // The ship met in an encounter.
    std::string raceName;
    int16_t enemyShields = 0;
    int16_t enemyHull = 0;
    int16_t enemyDamage = 0;
    int16_t enemySpeed = 0;

    // Combat.
    int16_t evading = 0;
    int16_t keyPollCount = 0;

    // Sound.
    int16_t soundResult = 0;
    BlockBuffer musicBuffer;
    BlockBuffer voiceBuffer;

    // Buffers.
    std::array<uint8_t, 4098> fontData{};
    std::array<uint8_t, 768> screenPalette{};
    std::array<uint8_t, 768> picturePalette{};
    std::array<int16_t, 76> markerBackground{};
};

// Visits every field with its name, in the order above: for --state dumps and tests.
template <class Visitor>
void forEachField(const GameState& s, Visitor&& v) {
    v("shipX", s.shipX);
    v("shipY", s.shipY);
    v("fuel", s.fuel);
    v("food", s.food);
    v("torpedoPower", s.torpedoPower);
    v("laserPower", s.laserPower);
    v("speed", s.speed);
    v("hasBlueOrb", s.hasBlueOrb);
    v("hasRing", s.hasRing);
    v("hasParchment", s.hasParchment);
    v("hull", s.hull);
    v("shields", s.shields);
    v("energy", s.energy);
    v("shieldUpgrade", s.shieldUpgrade);
    v("soundMode", s.soundMode);
    v("mapView", s.mapView);
    v("gameOverCause", s.gameOverCause);
    v("saveMarker", s.saveMarker);
    v("randomRoll", s.randomRoll);
    v("lastKey", s.lastKey);
    v("xReadout", s.xReadout);
    v("yReadout", s.yReadout);
    v("pictureName", s.pictureName);
    v("soundFileName", s.soundFileName);
    v("raceName", s.raceName);
    v("enemyShields", s.enemyShields);
    v("enemyHull", s.enemyHull);
    v("enemyDamage", s.enemyDamage);
    v("enemySpeed", s.enemySpeed);
    v("evading", s.evading);
    v("keyPollCount", s.keyPollCount);
    v("soundResult", s.soundResult);
    v("musicBuffer", s.musicBuffer);
    v("voiceBuffer", s.voiceBuffer);
    v("fontData", s.fontData);
    v("screenPalette", s.screenPalette);
    v("picturePalette", s.picturePalette);
    v("markerBackground", s.markerBackground);
}

}  // namespace space4
