// The game's side of sound: start-up detection and the calls through which episodes play tunes
// and the digitized sound.
#include <cstdio>
#include <new>
#include <string>

#include "space4/Game.h"

namespace space4 {

namespace {

constexpr uint32_t kMaxTuneBytes = 65'520;  // what fits one segment of the music buffer

// Reads a sound file into back-to-back 8 KB blocks of conventional memory. The buffer keeps its
// memory from one file to the next and grows when a longer one comes (a voice may still be
// playing out of the other buffer by DMA, so nothing is ever given back while the game runs).
// False, with the reason, and the buffer untouched, for a missing or empty file or one longer
// than limit.
bool loadBlocks(Game& game, BlockBuffer& buffer, const std::string& name, uint32_t limit, std::string& why) {
    // The music buffer takes the most a tune can need at once, so that it never has to grow.
    const uint32_t reserve =
        limit <= kMaxTuneBytes ? (limit + BlockBuffer::kBlockSize - 1) / BlockBuffer::kBlockSize : 0;
    std::vector<uint8_t> bytes;
    // One byte beyond the limit is enough to tell a file that is too long.
    if (!game.pc().data.read(name, bytes, &why, limit + size_t(1))) return false;
    if (bytes.empty()) {  // an empty file cannot be given a buffer of no blocks
        why = "the file is empty";
        return false;
    }
    if (bytes.size() > limit) {
        why = "longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    const uint32_t length = uint32_t(bytes.size());
    const uint32_t blocks = (length + BlockBuffer::kBlockSize - 1) / BlockBuffer::kBlockSize;
    if (buffer.address == 0 || buffer.capacityBlocks < blocks) {
        const uint32_t capacity = std::max(blocks, reserve);
        try {
            buffer.address = game.pc().dos.allocate(capacity * BlockBuffer::kBlockSize);
        } catch (const std::bad_alloc&) {
            why = "conventional memory is full";
            return false;
        }
        buffer.capacityBlocks = uint16_t(capacity);
    }
    uint8_t* memory = game.pc().dos.memory() + buffer.address;
    std::fill(memory, memory + blocks * BlockBuffer::kBlockSize, 0);
    std::copy(bytes.begin(), bytes.end(), memory);
    buffer.blocks = uint16_t(blocks);
    buffer.length = length;
    return true;
}

}  // namespace

void Game::detectSound() {
    state.soundMode = 2;
    state.soundResult = music_.musicInit(1);
    if (state.soundResult == -1) state.soundMode = 0;
    int16_t port = -1, irq = -1;
    state.soundResult = voice_.voiceInit(port, irq, 1);
    if (state.soundResult > 0) {
        state.soundMode = 0;
        pc_.dos.print("Soundcard not detected!");
        waitRetrace(10);
    }
}

void Game::playMusic() {
    state.soundResult = music_.musicInit(1);
    int16_t port = -1, irq = -1;
    state.soundResult = voice_.voiceInit(port, irq, 1);
    // The tune that may still be running stops advancing before its buffer is touched.
    music_.stopAdvancing();
    std::string why;
    if (!loadBlocks(*this, state.musicBuffer, state.soundFileName, kMaxTuneBytes, why)) {
        soundNotPlayed("tune", why);
        return;
    }
    const uint8_t* tune = pc_.dos.memory() + state.musicBuffer.address;
    if (const char* fault = playmus::tuneFault(tune, state.musicBuffer.length)) soundNotPlayed("tune", fault);
    state.soundResult = music_.musicPlay(tune, state.musicBuffer.length);
    if (state.soundResult != 0) pc_.trace.music(state.soundFileName);
    for (int i = 0; i < 16000; ++i) pollPoint();
}

void Game::playVoice() {
    state.soundResult = music_.musicInit(1);
    int16_t port = -1, irq = -1;
    state.soundResult = voice_.voiceInit(port, irq, 1);
    const int16_t found = state.soundResult;
    // No length limit of its own beyond what conventional memory holds.
    std::string why;
    if (!loadBlocks(*this, state.voiceBuffer, state.soundFileName, 768u << 10, why)) {
        soundNotPlayed("sound", why);
        return;
    }
    const uint8_t* voice = pc_.dos.memory() + state.voiceBuffer.address;
    if (const char* fault = playvoc::voiceFault(voice, state.voiceBuffer.length)) {
        soundNotPlayed("sound", fault);
        return;
    }
    if (found != 0) return;
    state.soundResult = voice_.voicePlayBuffer(state.voiceBuffer.address);
    if (state.soundResult == 0) pc_.trace.voice(state.soundFileName);
}

void Game::soundNotPlayed(const char* kind, const std::string& why) {
    if (unplayable_.insert(platform::toLower(state.soundFileName)).second)
        pc_.report(std::string(kind) + " \"" + state.soundFileName + "\" not played: " + why);
}

void Game::stopMusic() {
    pc_.trace.stopMusic();
    music_.stopMusic();
}

void Game::soundShutdown() {
    stopMusic();
    voice_.voiceStop();
}

}  // namespace space4
