#pragma once
// A 16-bit mono PCM WAV file written as the samples come; the header's sizes are filled in when
// it is closed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, uint32_t sampleRate, std::string* error);
    void write(const int16_t* samples, size_t count);
    void writeSilence(size_t count);  // count samples of 0
    // Fills in the header and closes the file: false, with the reason, when any of the file
    // could not be written (a full disk), so the WAV on disk is not the whole sound.
    bool close(std::string* error = nullptr);
    bool isOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    uint64_t samples_ = 0;
    uint32_t rate_ = 0;
    int writeError_ = 0;  // the errno of the first write that failed
};

}  // namespace platform
