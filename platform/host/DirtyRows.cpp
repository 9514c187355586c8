#include "platform/host/DirtyRows.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The rows of pixels that some palette entry other than black colours: what differs from a
// black screen. Switching the picture on over a screen still cleared (as a mode set leaves it)
// or off over one that showed only black changes nothing that can be seen.
RowSpan colouredRows(const ScreenPixels& pixels, const std::array<uint8_t, 768>& palette) {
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
    if (visible != visible_)
        return visible ? colouredRows(frame.pixels, frame.palette) : colouredRows(pixels_, palette_);
    if (!visible) return {};  // black before, black now

    std::array<bool, 256> recoloured{};
    bool anyRecoloured = false;
    for (size_t i = 0; i < recoloured.size(); ++i) {
        recoloured[i] = std::memcmp(&frame.palette[3 * i], &palette_[3 * i], 3) != 0;
        anyRecoloured |= recoloured[i];
    }
    const bool sameFrame = &frame == shownFrom_ && frame.serial >= shownSerial_;
    auto rowChanged = [&](int y) {
        const uint8_t* now = frame.pixels.data() + size_t(y) * kScreenWidth;
        const bool written = !sameFrame || frame.rowSerial[size_t(y)] > shownSerial_;
        if (written && std::memcmp(now, pixels_.data() + size_t(y) * kScreenWidth, kScreenWidth) != 0)
            return true;
        return anyRecoloured &&
               std::any_of(now, now + kScreenWidth, [&](uint8_t c) { return recoloured[c]; });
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
    shownFrom_ = nullptr;
}

ColumnSpan ShownFrame::changedColumns(const Frame& frame, RowSpan rows) const {
    constexpr int kTallestBand = 16;
    const ColumnSpan all{0, kScreenWidth};
    if (rows.empty()) return {};
    if (!known_ || rows.last - rows.first > kTallestBand || frame.palette != palette_) return all;
    ColumnSpan span{kScreenWidth, 0};
    for (int y = rows.first; y < rows.last; ++y) {
        const uint8_t* now = frame.pixels.data() + size_t(y) * kScreenWidth;
        const uint8_t* was = pixels_.data() + size_t(y) * kScreenWidth;
        int x = 0;
        while (x < span.first && now[x] == was[x]) ++x;
        span.first = std::min(span.first, x);
        int end = kScreenWidth;
        while (end > span.last && now[end - 1] == was[end - 1]) --end;
        span.last = std::max(span.last, end);
    }
    return span.empty() ? all : span;
}

void ShownFrame::remember(const Frame& frame, RowSpan rows) {
    // Across a switch on or off only the rows that look different were painted, but every row
    // is taken in: the rows left out are black on the screen whatever the memory held.
    if (!known_ || pictureVisible(frame) != visible_) rows = {0, kScreenHeight};
    const size_t from = size_t(rows.first) * kScreenWidth, to = size_t(rows.last) * kScreenWidth;
    std::copy(frame.pixels.begin() + from, frame.pixels.begin() + to, pixels_.begin() + from);
    palette_ = frame.palette;
    visible_ = pictureVisible(frame);
    known_ = true;
    shownFrom_ = &frame;
    shownSerial_ = frame.serial;
}

}  // namespace platform
