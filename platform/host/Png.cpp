/*
 * Writes a screen of palette indices as a PNG with a 256-colour palette through libpng.
 * writeScreenPng() picks the picture or an all-black screen and hands it to writePng(), which does
 * the work. A libpng error leaves through onPngError(), which stores the message and jumps back
 * into writePng(), where the structures are freed.
 */
#include "platform/host/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/host/FrameLook.h"

#include "platform/host/FileNames.h"

namespace platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports fatal errors through this and then longjmps back to writePng.
void onPngError(png_structp png, png_const_charp message) {
    if (auto* error = static_cast<std::string*>(png_get_error_ptr(png))) *error = message;
    // libpng does not allow an error handler to return, so the jump must end it; the message is
    // copied first.
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to standard error.
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, const uint8_t* palette,
              std::string* error) {
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (!pixels || !palette || width < 1 || height < 1) return fail("nothing to write");

    std::unique_ptr<std::FILE, FileCloser> file(openFile(pathFromUtf8(path), "wb"));
    if (!file) return fail("cannot create the file");

    // The address of reason is what png_get_error_ptr() gives back in onPngError().
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, onPngError, onPngWarning);
    if (!png) return fail("libpng could not start");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail("libpng could not start");
    }

    png_color colours[256];
    // Widening fills the 8-bit range: 63 becomes 252 | 3 = 255, and 21 becomes 84 | 1 = 85.
    for (int i = 0; i < 256; ++i)
        colours[i] = {widenComponent(palette[3 * i]), widenComponent(palette[3 * i + 1]),
                      widenComponent(palette[3 * i + 2])};

    // Nothing with a destructor may be created between setjmp and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail(reason.empty() ? "libpng failed" : reason);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<size_t>(y) * static_cast<size_t>(width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    // release() keeps FileCloser from closing the file a second time. Closing by hand shows an
    // error in the last buffered bytes.
    if (std::fclose(file.release()) != 0)
        return fail(std::string("could not write the file: ") + std::strerror(errno));
    return true;
}

bool writeScreenPng(const std::string& path, const Frame& frame, std::string* error) {
    if (pictureVisible(frame))
        return writePng(path, frame.pixels.data(), kScreenWidth, kScreenHeight, frame.palette.data(), error);
    // Each pixel is index 0, and the zeroed palette makes that black.
    const std::vector<uint8_t> black(size_t(kScreenWidth) * kScreenHeight, 0);
    const std::array<uint8_t, 768> palette{};
    return writePng(path, black.data(), kScreenWidth, kScreenHeight, palette.data(), error);
}

}  // namespace platform
