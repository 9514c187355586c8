#pragma once
// The SVGA graphics kit: 640 x 480 x 256 colours on an indexed framebuffer with a 6-bit palette.
// Drawing is clipped to the screen. Mode 1 sets pixels, mode 0 draws nothing.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/kits/Console.h"
#include "platform/kits/DataDirectory.h"
#include "platform/kits/Pcx.h"
#include "platform/machine/Machine.h"

namespace platform {

class Graphics {
public:
    static constexpr size_t kFontBytes = 4098;

    Graphics(Machine& machine, Console& console, Trace& trace, const DataDirectory& data);

    int16_t detectAdapter();    // 0 without a VGA-class adapter (no display)
    int16_t queryVideoMode();   // 03h in text mode, 101h in 640x480x256
    int16_t setGraphicsMode();  // cleared to 0, default palette
    void setTextMode();
    void displayOff();
    void displayOn();

    void installFont(std::span<const uint8_t> font);  // the 4,098 bytes of a .fnt
    void drawText(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y);
    void drawLine(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void drawBox(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void fillBox(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void drawPoint(int16_t mode, int16_t colour, int16_t x, int16_t y);
    int16_t readPixel(int16_t x, int16_t y);  // 0 outside the screen

    // The block: two words x2 - x1 and y2 - y1, then the pixels row by row, one byte each.
    void getBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<int16_t> buffer);
    void putSprite(int16_t mode, int16_t transparent, int16_t x, int16_t y, std::span<const int16_t> buffer);

    // Pictures from the data directory. 0 on success; nonzero when the file cannot be read
    // (a warning goes to standard error once per file name; nothing is drawn).
    int16_t pcxInfo(std::string_view file, int16_t& width, int16_t& height, int16_t& colours,
                    std::span<uint8_t, 768> palette);
    int16_t pcxPut(int16_t mode, int16_t x, int16_t y, std::string_view file);

    // Palette bytes from 3 * first, 0..63 each. Writes keep step with the vertical retrace.
    void readPalette(std::span<uint8_t, 768> palette, int16_t first, int16_t last);
    void writePalette(std::span<const uint8_t, 768> palette, int16_t first, int16_t last);
    void fadePalette(std::span<const uint8_t, 768> palette, int16_t first, int16_t last, int16_t level);
    void rotatePalette(std::span<const uint8_t, 768> palette, int16_t first, int16_t last, int16_t shift);

    void waitRetrace(int16_t n);

    // Pictures are read and decoded once a run and kept; a tool that rewrites a picture file
    // while the kit lives drops what was kept of it.
    void forgetPictures() { pictures_.clear(); }

    const Frame& frame() const { return frame_; }
    // The adapter's default 256-colour palette, 6-bit.
    static const std::array<uint8_t, 768>& defaultPalette();

private:
    // A picture file as the run first read it: header and palette, and the decoded pixels once
    // they were asked for. Kept for the whole run, so each file is read and decoded once.
    struct Picture {
        int16_t readError = 0;  // 0, or the DOS error the file gave when read
        std::string why;        // why it cannot be read or decoded
        std::vector<uint8_t> bytes;
        std::optional<pcx::Info> info;
        bool decoded = false;
        std::optional<pcx::Image> image;
    };
    Picture& picture(std::string_view file);

    // Puts one pixel; says whether it landed on the screen (and so was written).
    bool plot(int x, int y, uint8_t colour) {
        if (unsigned(x) >= unsigned(kScreenWidth) || unsigned(y) >= unsigned(kScreenHeight)) return false;
        frame_.pixels[size_t(y) * kScreenWidth + size_t(x)] = colour;
        frame_.wrote(y);
        return true;
    }
    void changed() { ++frame_.serial; }
    // Lets the machine time of a drawing step pass; the screen shows the frame as it stands at
    // each retrace on the way.
    void spend(Nanos cost);
    // Draws rows 0..n-1 with drawRow(row), each a run of width pixels. Time passes row by row
    // where something happens meanwhile (a retrace to show, a device's event), else in one step.
    template <class DrawRow>
    void drawRows(int n, size_t width, DrawRow&& drawRow);
    void waitForRetraceBoundary();
    void warnOnce(std::string_view file, const std::string& why);

    Machine& machine_;
    Console& console_;
    Trace& trace_;
    const DataDirectory& data_;
    Frame frame_;
    std::array<uint8_t, kFontBytes> font_{};
    std::set<std::string> warned_;
    std::map<std::string, Picture> pictures_;  // by lower-case file name
};

}  // namespace platform
