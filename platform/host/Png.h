#pragma once
// PNG snapshots of the indexed screen, for screenshots and the picture gallery.
#include <cstdint>
#include <string>

namespace platform {

// pixels: width * height palette indices; palette: 256 colours of 6-bit components (0..63),
// widened to 8 bits as (c << 2) | (c >> 4). False, with the reason in *error, on failure.
bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, const uint8_t* palette,
              std::string* error = nullptr);

struct Frame;
// What a screen shows of frame, as a PNG: the picture, or black where the adapter shows none.
bool writeScreenPng(const std::string& path, const Frame& frame, std::string* error = nullptr);

}  // namespace platform
