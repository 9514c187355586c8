/*
 * Draws text, lines, boxes, sprites and PCX pictures into one in-memory frame and charges machine
 * time for the pixels written. A drawing call changes the pixels first, then bumps the frame's
 * serial, then lets time pass, and the frame is presented at each retrace crossed on the way.
 * Palette writes run in the other order: they wait for the retrace, then change the colours and
 * present. Picture files pass through a cache that also remembers failures. Text needs a font
 * installed beforehand, while reading pixels or palette entries back takes no machine time.
 */
#include "platform/kits/Graphics.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kits/DrawingCost.h"

namespace platform {

namespace {

constexpr int16_t kTextMode = 0x03;
constexpr int16_t kGraphicsMode = 0x101;  // VESA 640x480x256
// Every glyph occupies 16 bytes whatever the font's height, so 256 glyphs and the two size bytes
// make up the 4098 bytes of font_.
constexpr size_t kFontGlyphBytes = 16;
// Counted from the start of the string, not from the screen's edge: 8-pixel glyphs are cut after
// 160 characters, so text begun at x = -1000 ends before column 280.
constexpr int kTextCutPixels = 1280;

// The adapter's BIOS palette: 16 standard colours, 16 greys, then nine blocks of 24 hues (three
// intensities, each at three saturations) and 8 blacks. Each hue block walks the colour wheel
// blue - magenta - red - yellow - green - cyan over five component levels.
std::array<uint8_t, 768> makeDefaultPalette() {
    // Components are 6-bit, so 3Fh is full intensity. Entry 6 has its green at 15h instead of 2Ah,
    // which makes it brown rather than dark yellow.
    static constexpr uint8_t kStandardTable[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
        {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
        {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
    static constexpr uint8_t kGreyTable[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                               0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    // Component levels of the nine blocks, low to high.
    static constexpr uint8_t kLevelTable[9][5] = {
        {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
    // Which level each of red, green, blue takes at the 24 steps of the wheel.
    static constexpr uint8_t kWheelTable[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) p[size_t(i * 3 + c)] = kStandardTable[i][c];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) p[size_t((16 + i) * 3 + c)] = kGreyTable[i];
    // The wheel gives a level number per component and the block turns it into an intensity. Entry
    // 32 (block 0, step 0) has levels 0, 0, 4 and becomes 00h, 00h, 3Fh, pure blue; entry 56, the
    // same step in block 1, becomes 1Fh, 1Fh, 3Fh, a paler blue.
    for (int block = 0; block < 9; ++block)
        for (int step = 0; step < 24; ++step)
            for (int c = 0; c < 3; ++c)
                p[size_t((32 + block * 24 + step) * 3 + c)] = kLevelTable[block][kWheelTable[step][c]];
    return p;  // 248..255 stay black
}

}  // namespace

const std::array<uint8_t, 768>& Graphics::defaultPalette() {
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::array<uint8_t, 768> palette = makeDefaultPalette();
    return palette;
}

template <class DrawRow>
void Graphics::drawRows(int n, size_t width, DrawRow&& drawRow) {
    // Callers may pass a row count of zero or less when clipping leaves nothing; then no time
    // passes and the serial stays put.
    if (n <= 0 || width == 0) return;
    const Nanos rowCost = Nanos(width) * kRowPixelCost;
    const Nanos now = machine_.now();
    const Nanos end = now + n * rowCost;
    // One step is allowed only if the drawing ends strictly before both the next retrace and the
    // next device event. Otherwise a presented frame or an event would find all rows drawn at a
    // moment when only some are due.
    if (end < (now / kRetracePeriod + 1) * kRetracePeriod && end < machine_.nextDue()) {
        for (int row = 0; row < n; ++row) drawRow(row);
        changed();
        machine_.advanceTo(end);
        return;
    }
    for (int row = 0; row < n; ++row) {
        drawRow(row);
        // The serial goes up before the time passes, so a frame presented inside spend() already
        // carries the number that covers this row.
        changed();
        spend(rowCost);
    }
}

// The machine, console, trace and data directory are held by reference and must outlive the kit.
Graphics::Graphics(Machine& machine, Console& console, Trace& trace, const DataDirectory& data)
    : machine_(machine), console_(console), trace_(trace), data_(data) {
    frame_.graphicsMode = false;
}

int16_t Graphics::detectAdapter() { return console_.hasDisplay() ? 1 : 0; }

int16_t Graphics::queryVideoMode() { return frame_.graphicsMode ? kGraphicsMode : kTextMode; }

int16_t Graphics::setGraphicsMode() {
    frame_.graphicsMode = true;
    frame_.displayOn = true;
    frame_.pixels.fill(0);
    for (int y = 0; y < kScreenHeight; ++y) frame_.wrote(y);
    changed();
    trace_.mode(true);
    // Retraces that fall within the clearing time present the blank frame with the previous
    // palette; the default colours follow only after the wait below.
    spend(Nanos(frame_.pixels.size()) * kRowPixelCost);  // the BIOS clears the whole memory
    // and then loads the DAC with the default colours during a vertical retrace, as every
    // palette write does, so that no frame shows half the table: the mode set ends at a retrace.
    waitForRetraceBoundary();
    frame_.palette = defaultPalette();
    changed();
    console_.present(frame_, machine_.now());
    return 0;
}

// Takes no machine time and leaves pixels and palette as they were; only setGraphicsMode() clears
// them.
void Graphics::setTextMode() {
    frame_.graphicsMode = false;
    frame_.displayOn = true;
    changed();
    trace_.mode(false);
    console_.present(frame_, machine_.now());
}

// Only the flag changes here. The screen follows at the next present, which comes with a later
// drawing, palette write or waitRetrace().
void Graphics::displayOff() {
    frame_.displayOn = false;
    changed();
}

void Graphics::displayOn() {
    frame_.displayOn = true;
    changed();
}

void Graphics::installFont(std::span<const uint8_t> font) {
    // Clearing first means a short font leaves its remaining glyphs blank instead of keeping those
    // of the previous font. An empty span gives width 0, and drawText() then draws nothing.
    font_.fill(0);
    std::copy_n(font.begin(), std::min(font.size(), font_.size()), font_.begin());
}

void Graphics::drawText(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y) {
    // Traced before the mode and font checks, so text that draws nothing is still recorded.
    trace_.text(x, y, fg, bg, text);
    if (mode == 0) return;
    const int w = font_[0], h = font_[1];
    if (w < 1 || w > 8 || h < 1 || h > 16) return;  // no usable font installed
    const size_t maxChars = size_t(kTextCutPixels / w);
    // Each glyph row goes out as one clipped run of its cell, at the row rate: the kit builds
    // the row's pixels from the glyph's bits and writes them as one string.
    const int rowLo = std::max(0, -int(y)), rowHi = std::min(h, kScreenHeight - y);
    Nanos written = 0;
    for (size_t i = 0; i < text.size() && i < maxChars && rowLo < rowHi; ++i) {
        const int left = x + int(i) * w;
        if (left >= kScreenWidth) break;
        const int colLo = std::max(0, -left), colHi = std::min(w, kScreenWidth - left);
        // A glyph wholly left of the screen is skipped, not a reason to stop, since later ones may
        // be visible. Past the right edge the loop can end.
        if (colLo >= colHi) continue;
        // The cast keeps characters above 127 from giving a negative index. 'A' (65) starts at
        // byte 2 + 16 * 65 = 1042.
        const uint8_t* glyph = &font_[2 + kFontGlyphBytes * uint8_t(text[i])];
        for (int row = rowLo; row < rowHi; ++row) {
            uint8_t* line = &frame_.pixels[size_t(y + row) * kScreenWidth];
            frame_.wrote(y + row);
            // The top bit of a glyph byte is its leftmost pixel; clear bits are painted in bg, so
            // text always covers its background.
            for (int col = colLo; col < colHi; ++col)
                line[left + col] = uint8_t((glyph[row] & (0x80 >> col)) ? fg : bg);
        }
        written += (colHi - colLo) * (rowHi - rowLo);
    }
    changed();
    spend(written * kRowPixelCost);
}

void Graphics::drawLine(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (mode == 0) return;
    // Bresenham over the whole line, both end points included; pixels off screen are clipped.
    int x = x1, y = y1;
    // dy is kept negative so that a single err serves both axes. From (0,0) to (4,2), dx = 4, dy =
    // -2 and err starts at 2; the points are (0,0), (1,1), (2,1), (3,2), (4,2).
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    Nanos written = 0;
    for (;;) {
        // Clipped pixels add no cost, but the walk goes on because the line may still enter the
        // screen.
        written += plot(x, y, uint8_t(colour));
        if (x == x2 && y == y2) break;
        // Taken once before either step, so both tests judge the same error even after the first
        // has changed err.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    changed();
    spend(written * kLonePixelCost);
}

// Each side includes its end points, so the corners are plotted and charged twice: a 10 by 10 box
// costs 40 pixels, not 36.
void Graphics::drawBox(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    drawLine(mode, colour, x1, y1, x2, y1);
    drawLine(mode, colour, x1, y2, x2, y2);
    drawLine(mode, colour, x1, y1, x1, y2);
    drawLine(mode, colour, x2, y1, x2, y2);
}

void Graphics::fillBox(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (mode == 0) return;
    const int left = std::max(0, int(std::min(x1, x2))),
              right = std::min(kScreenWidth - 1, int(std::max(x1, x2)));
    const int top = std::max(0, int(std::min(y1, y2))),
              bottom = std::min(kScreenHeight - 1, int(std::max(y1, y2)));
    // Must come before the cast to size_t, where a negative width would turn huge. A box wholly
    // above or below needs no such test, as drawRows() ignores a row count below 1.
    if (left > right) return;
    const size_t width = size_t(right - left + 1);
    drawRows(bottom - top + 1, width, [&](int row) {
        std::fill_n(&frame_.pixels[size_t(top + row) * kScreenWidth + size_t(left)], width, uint8_t(colour));
        frame_.wrote(top + row);
    });
}

void Graphics::drawPoint(int16_t mode, int16_t colour, int16_t x, int16_t y) {
    if (mode == 0) return;
    if (!plot(x, y, uint8_t(colour))) return;
    changed();
    spend(kLonePixelCost);
}

int16_t Graphics::readPixel(int16_t x, int16_t y) {
    // As unsigned, a negative coordinate becomes a very large one, so one comparison covers both
    // edges.
    if (unsigned(x) >= unsigned(kScreenWidth) || unsigned(y) >= unsigned(kScreenHeight)) return 0;
    return frame_.pixels[size_t(y) * kScreenWidth + size_t(x)];
}

// Corners may come in either order, and pixels off the screen are stored as 0. Rows are packed
// without padding: a 3 by 3 block has 9 pixel bytes and needs 2 + 5 words.
void Graphics::getBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<int16_t> buffer) {
    if (buffer.size() < 2) return;
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
    buffer[0] = int16_t(w - 1);
    buffer[1] = int16_t(h - 1);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data() + 2);
    const size_t room = (buffer.size() - 2) * 2;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            size_t i = size_t(row) * size_t(w) + size_t(col);
            // A buffer that is too small gets the full size words but only the pixels that fit.
            if (i >= room) return;
            bytes[i] = uint8_t(readPixel(int16_t(left + col), int16_t(top + row)));
        }
}

void Graphics::putSprite(int16_t mode, int16_t transparent, int16_t x, int16_t y,
                         std::span<const int16_t> buffer) {
    if (mode == 0 || buffer.size() < 2) return;
    // The size words hold width and height less one, as getBlock() writes them.
    const int w = buffer[0] + 1, h = buffer[1] + 1;
    if (w <= 0 || h <= 0) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data() + 2);
    const size_t room = (buffer.size() - 2) * 2;
    Nanos written = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            size_t i = size_t(row) * size_t(w) + size_t(col);
            if (i >= room) break;
            // Only the low byte of transparent counts, so -1 makes colour 255 transparent. Skipped
            // and clipped pixels cost nothing.
            if (bytes[i] != uint8_t(transparent)) written += plot(x + col, y + row, bytes[i]);
        }
    changed();
    spend(written * kLonePixelCost);
}

void Graphics::warnOnce(std::string_view file, const std::string& why) {
    // warned_ is separate from the picture cache, so a file that fails again after
    // forgetPictures() is not reported twice.
    if (warned_.insert(toLower(file)).second)
        console_.report("picture \"" + std::string(file) + "\" not shown: " + why);
}

Graphics::Picture& Graphics::picture(std::string_view file) {
    const std::string key = toLower(file);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return it->second;
    // The entry is made before the read, so a failure is remembered too and the file is not tried
    // again. Map entries do not move, so the reference holds until forgetPictures().
    Picture& p = pictures_[key];
    if (!data_.read(file, p.bytes, &p.why)) {
        p.readError = 2;  // file not found
        return p;
    }
    p.info = pcx::info(p.bytes, &p.why);
    return p;
}

int16_t Graphics::pcxInfo(std::string_view file, int16_t& width, int16_t& height, int16_t& colours,
                          std::span<uint8_t, 768> palette) {
    const Picture& p = picture(file);
    if (p.readError != 0 || !p.info) {
        warnOnce(file, p.why);
        return p.readError != 0 ? p.readError : 11;  // not found, or invalid format
    }
    width = int16_t(p.info->width);
    height = int16_t(p.info->height);
    colours = int16_t(p.info->colours);
    // Components are passed on as stored, 0..255, whereas writePalette() keeps the low six bits:
    // 128 would become 0 unless the caller scales it first.
    std::copy(p.info->palette.begin(), p.info->palette.end(), palette.begin());
    return 0;
}

int16_t Graphics::pcxPut(int16_t mode, int16_t x, int16_t y, std::string_view file) {
    Picture& p = picture(file);
    if (p.readError != 0) {
        warnOnce(file, p.why);
        return p.readError;
    }
    // Decoding happens before the mode test, so even mode 0 reports a damaged picture.
    if (!p.decoded) {
        std::string why;
        p.image = pcx::decode(p.bytes, &why);
        p.decoded = true;
        if (!p.image) p.why = why;
        // pcxInfo() still works afterwards because picture() took the header and palette from the
        // bytes when it loaded them.
        p.bytes = {};  // the decoded picture is all that is needed from now on
    }
    if (!p.image) {
        warnOnce(file, p.why);
        return 11;
    }
    if (mode == 0) return 0;
    // Each row goes to the screen as one run, cut to the screen's edges.
    const pcx::Image& image = *p.image;
    const int left = std::max(0, int(x)), right = std::min(kScreenWidth, x + image.width);
    if (left >= right) return 0;
    const size_t width = size_t(right - left);
    const int top = std::max(0, int(y)), bottom = std::min(kScreenHeight, y + image.height);
    drawRows(bottom - top, width, [&](int row) {
        const int sourceRow = top + row - y;
        // The source start moves by what was clipped: with x = -10 and y = -5, screen row 0 copies
        // from picture row 5, column 10. The screen's palette is left alone.
        std::copy_n(&image.pixels[size_t(sourceRow) * size_t(image.width) + size_t(left - x)], width,
                    &frame_.pixels[size_t(top + row) * kScreenWidth + size_t(left)]);
        frame_.wrote(top + row);
    });
    return 0;
}

void Graphics::readPalette(std::span<uint8_t, 768> palette, int16_t first, int16_t last) {
    first = std::max<int16_t>(first, 0);
    last = std::min<int16_t>(last, 255);
    for (int i = first * 3; i < (last + 1) * 3; ++i) palette[size_t(i)] = frame_.palette[size_t(i)];
}

void Graphics::spend(Nanos cost) {
    if (cost <= 0) return;
    const Nanos end = machine_.now() + cost;
    // The first boundary is strictly after now, while one equal to end still counts. With a period
    // of 10, going from 25 to 45 presents at 30 and 40; ending exactly at 40 presents there, and
    // the next call starts with 50.
    for (Nanos boundary = (machine_.now() / kRetracePeriod + 1) * kRetracePeriod; boundary <= end;
         boundary += kRetracePeriod) {
        machine_.advanceTo(boundary);
        console_.present(frame_, machine_.now());
    }
    machine_.advanceTo(end);
}

void Graphics::waitForRetraceBoundary() {
    const Nanos now = machine_.now();
    // Always moves forward, a full period when already on a boundary, so two successive waits
    // never share a retrace.
    machine_.advanceTo((now / kRetracePeriod + 1) * kRetracePeriod);
}

void Graphics::writePalette(std::span<const uint8_t, 768> palette, int16_t first, int16_t last) {
    // The wait comes first and even for an empty range, so a loop of palette writes runs at one
    // step per retrace.
    waitForRetraceBoundary();
    first = std::max<int16_t>(first, 0);
    last = std::min<int16_t>(last, 255);
    for (int i = first * 3; i < (last + 1) * 3; ++i)
        frame_.palette[size_t(i)] = uint8_t(palette[size_t(i)] & 63);
    changed();
    console_.present(frame_, machine_.now());
}

void Graphics::fadePalette(std::span<const uint8_t, 768> palette, int16_t first, int16_t last,
                           int16_t level) {
    std::array<uint8_t, 768> faded;
    std::copy(palette.begin(), palette.end(), faded.begin());
    const int lo = std::max<int16_t>(first, 0) * 3, hi = (std::min<int16_t>(last, 255) + 1) * 3;
    // Level 0 keeps the colours and 256 gives black; at 128 a component of 63 becomes 63 * 128 /
    // 256 = 31. Scaling starts from the caller's palette, not the screen's, so rounding does not
    // build up over a fade.
    for (int i = lo; i < hi; ++i) faded[size_t(i)] = uint8_t((palette[size_t(i)] * (256 - level)) / 256);
    writePalette(faded, first, last);
}

void Graphics::rotatePalette(std::span<const uint8_t, 768> palette, int16_t first, int16_t last,
                             int16_t shift) {
    const int n = last - first + 1;
    // A shift of more than half the range, or a range outside 0..255, returns at once without
    // waiting for a retrace.
    if (n <= 0 || shift <= 0 || shift > n / 2 || first < 0 || last > 255) return;
    std::array<uint8_t, 768> rotated;
    std::copy(frame_.palette.begin(), frame_.palette.end(), rotated.begin());
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c)
            rotated[size_t((first + (k + shift) % n) * 3 + c)] = palette[size_t((first + k) * 3 + c)];
    writePalette(rotated, first, last);
}

void Graphics::waitRetrace(int16_t n) {
    for (int16_t i = 0; i < n; ++i) {
        waitForRetraceBoundary();
        // Presents at every retrace waited for, which also brings out pending changes such as
        // displayOff().
        console_.present(frame_, machine_.now());
    }
}

}  // namespace platform
