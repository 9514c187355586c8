#pragma once
// Which screen rows differ from the picture a host last showed. The window and the page convert
// and repaint only those, so a blinking four-pixel marker costs one row, not the whole screen.
#include <array>
#include <cstdint>

#include "platform/host/FrameLook.h"
#include "platform/kits/Console.h"

namespace platform {

struct RowSpan {
    int first = 0, last = 0;  // rows [first, last); empty when first == last
    bool empty() const { return first >= last; }
    bool operator==(const RowSpan&) const = default;
};

// Columns [first, last) within a band of rows.
using ColumnSpan = RowSpan;

class ShownFrame {
public:
    // The rows on which frame looks different from what was shown: rows whose indices changed,
    // and rows that use a palette entry whose colour changed; when the picture was switched on or
    // off, the rows it shows in colours other than black. Everything when nothing was shown yet.
    RowSpan changedRows(const Frame& frame) const;
    // The columns on which rows (what changedRows gave) differ: the whole width when a colour
    // changed or the band is tall (a picture, not a marker), where finding them costs more than
    // it saves.
    ColumnSpan changedColumns(const Frame& frame, RowSpan rows) const;
    // frame is now on the screen; rows is what changedRows gave for it (the rest is unchanged).
    void remember(const Frame& frame, RowSpan rows = {0, kScreenHeight});
    // The screen is black all over (a window just cleared).
    void rememberBlack();
    // The window lost its contents: the next frame is new everywhere.
    void forget() { known_ = false; }

    // What is on the screen, once a frame was remembered: its pixels and palette (which hold
    // the picture whenever visible() says it shows).
    const ScreenPixels& pixels() const { return pixels_; }
    const std::array<uint8_t, 768>& palette() const { return palette_; }
    bool visible() const { return visible_; }

private:
    ScreenPixels pixels_{};
    std::array<uint8_t, 768> palette_{};
    bool visible_ = false;
    bool known_ = false;
    // The frame remembered and its serial then: of the same frame later on, only rows written
    // since (Frame::rowSerial) can hold other pixels.
    const Frame* shownFrom_ = nullptr;
    uint64_t shownSerial_ = 0;
};

}  // namespace platform
