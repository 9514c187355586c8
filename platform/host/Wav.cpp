/*
 * Streams samples to a file behind a provisional 44-byte header, which close() overwrites once the
 * length is known. The first failed write is kept in writeError_ while later calls carry on, and
 * close() is where it is reported.
 */
#include "platform/host/Wav.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/FileNames.h"

namespace platform {

namespace {
// Bytes are placed one by one, low byte first as WAV requires, whatever the host's own order.
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void header(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its first 8 bytes: 44 - 8 = 36 plus the data, so 100 samples give
    // 200 and 236.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, rate);
    put32(h + 28, rate * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}
}  // namespace

bool WavWriter::open(const std::string& path, uint32_t sampleRate, std::string* error) {
    // Finishes a file still open before its rate and sample count are overwritten below.
    close();
    file_ = openFile(pathFromUtf8(path), "wb");
    if (!file_) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    uint8_t h[44];
    header(h, sampleRate, 0);
    samples_ = 0;
    rate_ = sampleRate;
    writeError_ = 0;
    // A failure here still returns true; close() reports it.
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) writeError_ = errno;
    return true;
}

void WavWriter::write(const int16_t* samples, size_t count) {
    if (!file_ || count == 0) return;
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) put16(&bytes[i * 2], uint16_t(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() && writeError_ == 0)
        writeError_ = errno;
    samples_ += count;
}

void WavWriter::writeSilence(size_t count) {
    static const uint8_t zeros[4096] = {};
    // count * 2 turns samples into bytes, written in blocks of at most 4096.
    for (size_t left = count * 2; file_ && left > 0;) {
        const size_t n = std::min(left, sizeof zeros);
        if (std::fwrite(zeros, 1, n, file_) != n && writeError_ == 0) writeError_ = errno;
        left -= n;
    }
    if (file_) samples_ += count;
}

bool WavWriter::close(std::string* error) {
    if (!file_) return true;
    // A RIFF size field is 32 bits: past 2 GB of samples the header says as much as it can.
    const uint64_t bytes = samples_ * 2;
    // The cap leaves room for the 36 added in header(): 0xFFFFFFD0 + 36 = 0xFFFFFFF4 still fits in
    // 32 bits.
    const uint32_t dataBytes = bytes > 0xFFFFFFD0ull ? 0xFFFFFFD0u : uint32_t(bytes);
    uint8_t h[44];
    header(h, rate_, dataBytes);
    // The header goes back at the start; a file that cannot seek (a pipe) keeps the first one.
    if (std::fflush(file_) != 0 && writeError_ == 0) writeError_ = errno;
    if (std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) != sizeof h &&
        writeError_ == 0)
        writeError_ = errno;
    // Closing can fail as well, when the last buffered bytes are written, so its result counts
    // before success is returned.
    if (std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno;
    file_ = nullptr;
    if (writeError_ == 0) return true;
    if (error) *error = std::strerror(writeError_);
    return false;
}

}  // namespace platform
