#include "platform/host/sdl/DirtyRows.h"

#include <algorithm>
#include <cstring>

#include "platform/host/FrameLook.h"

namespace platform {

namespace {

// The rows of pixels that some palette entry other than black colours: what differs from a
// black screen. Switching the picture on over a screen still cleared (as a mode set leaves it)
// or off over one that showed only black changes nothing that can be seen.
RowSpan colouredRows(const std::array<uint8_t, kScreenWidth * kScreenHeight>& pixels,
                     const std::array<uint8_t, 768>& palette) {
    const std::array<bool, 256> coloured = colouredEntries(palette);
    RowSpan span{kScreenHeight, 0};
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* row = pixels.data() + size_t(y) * kScreenWidth;
        if (std::any_of(row, row + kScreenWidth, [&](uint8_t c) { return coloured[c]; })) {
            span.first = std::min(span.first, y);
            span.last = y + 1;
        }
    }
    return span.empty() ? RowSpan{} : span;
}

}  // namespace

RowSpan ShownFrame::changedRows(const Frame& frame) const {
    const bool visible = pictureVisible(frame);
    if (!known_) return {0, kScreenHeight};
    if (visible != visible_) return visible ? colouredRows(frame.pixels, frame.palette) : colouredRows(pixels_, palette_);
    if (!visible) return {};  // black before, black now

    std::array<bool, 256> recoloured{};
    bool anyRecoloured = false;
    for (size_t i = 0; i < recoloured.size(); ++i) {
        recoloured[i] = std::memcmp(&frame.palette[3 * i], &palette_[3 * i], 3) != 0;
        anyRecoloured |= recoloured[i];
    }
    auto rowChanged = [&](int y) {
        const uint8_t* now = frame.pixels.data() + size_t(y) * kScreenWidth;
        if (std::memcmp(now, pixels_.data() + size_t(y) * kScreenWidth, kScreenWidth) != 0) return true;
        return anyRecoloured && std::any_of(now, now + kScreenWidth, [&](uint8_t c) { return recoloured[c]; });
    };
    RowSpan span{kScreenHeight, 0};
    for (int y = 0; y < kScreenHeight; ++y)
        if (rowChanged(y)) {
            span.first = std::min(span.first, y);
            span.last = y + 1;
        }
    return span.empty() ? RowSpan{} : span;
}

void ShownFrame::rememberBlack() {
    visible_ = false;
    known_ = true;
}

void ShownFrame::remember(const Frame& frame) {
    pixels_ = frame.pixels;
    palette_ = frame.palette;
    visible_ = pictureVisible(frame);
    known_ = true;
}

}  // namespace platform
