#include "platform/host/sdl/SdlConsole.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/host/Png.h"
#include "platform/host/sdl/FrameConvert.h"
#include "platform/host/sdl/Screenshot.h"
#include "platform/host/sdl/SdlKeys.h"
#include "platform/host/sdl/WindowFit.h"

namespace platform {

namespace {

bool visible(const Frame& frame) { return frame.displayOn && frame.graphicsMode; }

// A graphics processor shows itself as a DRM render node (Mesa's drivers) or as NVIDIA's device.
// Without one, OpenGL is Mesa's CPU rasterizer, and SDL's own software renderer beats it both in
// starting up (no shaders compiled at run time) and in every present.
bool gpuLikely() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

// With no display to open, SDL falls back to video drivers that show nothing. Those count as no
// display at all, unless they were asked for by name (SDL_VIDEODRIVER).
bool showsPictures(const char* driver) {
    if (!driver) return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && SDL_strcasecmp(asked, driver) == 0) return true;
    for (const char* blind : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, blind) == 0) {
            SDL_SetError("only SDL's %s video driver is available", driver);
            return false;
        }
    }
    return true;
}

// Chooses the renderer unless the user did (SDL_RENDER_DRIVER). True if it will be OpenGL.
bool chooseRenderer() {
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!chosen && !gpuLikely()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // straight to the window system
        return false;
    }
    return !chosen || SDL_strncasecmp(chosen, "opengl", 6) == 0;
}

}  // namespace

std::unique_ptr<SdlConsole> SdlConsole::open(const SdlOptions& options, std::string* error) {
    auto fail = [error](const char* what) -> std::unique_ptr<SdlConsole> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // Whole screen pixels stay sharp squares; the game paces itself by the machine clock, so a
    // present must never wait for the monitor's refresh.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");

    std::unique_ptr<SdlConsole> c(new SdlConsole);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
    c->videoUp_ = true;  // from here on, a failure shuts video down again as c goes
    if (!showsPictures(SDL_GetCurrentVideoDriver())) return fail("no display");

    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
    const int scale = windowScale(usable.w, usable.h);
    const int w = kScreenWidth * scale, h = kScreenHeight * scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = usable.x + (usable.w - w) / 2, y = usable.y + (usable.h - h) / 2;
    // A window for OpenGL is made so from the start: SDL would otherwise destroy and remake it
    // when the renderer comes, which costs as much again as the whole start.
    if (chooseRenderer())
        c->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags | SDL_WINDOW_OPENGL);
    if (!c->window_) c->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (!c->window_) return fail("no window");
    SDL_SetWindowMinimumSize(c->window_, kScreenWidth / 2, kScreenHeight / 2);

    c->renderer_ = SDL_CreateRenderer(c->window_, -1, 0);  // any renderer, no vsync
    if (!c->renderer_) return fail("no renderer");
    c->texture_ = SDL_CreateTexture(c->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!c->texture_) return fail("no texture");

    c->screenshotFolder_ =
        options.screenshotFolder.empty() ? defaultScreenshotFolder() : options.screenshotFolder;
    SDL_StartTextInput();
    SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
    c->draw();  // black at once, not whatever the window held
    return c;
}

SdlConsole::~SdlConsole() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlConsole::present(const Frame& frame, Nanos now) {
    pumpEvents(frame);
    quitIfAsked();
    if (changedSinceShown(frame)) {
        show(frame, now);
    } else if (redraw_) {
        draw();
    }
}

void SdlConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    pumpEvents(frame);
    quitIfAsked();
    while (!typed_.empty()) {
        buffer.push(std::move(typed_.front()));  // a full buffer loses the key
        typed_.pop_front();
    }
    // While the game polls, a changed picture shows at most once a retrace.
    if (changedSinceShown(frame) && now - presentedAt_ >= kRetracePeriod) {
        show(frame, now);
    } else if (redraw_) {
        draw();
    }
}

void SdlConsole::textOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void SdlConsole::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool SdlConsole::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlConsole::pumpEvents(const Frame& frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, frame);
}

void SdlConsole::handle(const SDL_Event& event, const Frame& frame) {
    switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        KeyPress press = translateKeyDown(event.key.keysym, event.key.repeat != 0);
        switch (press.host) {
        case HostKey::ToggleFullscreen: toggleFullscreen(); break;
        case HostKey::Screenshot: saveScreenshot(frame); break;
        case HostKey::None:
            if (!press.key.empty()) typed(std::move(press.key));
            break;
        }
        break;
    }
    case SDL_TEXTINPUT:
        for (std::string& key : textKeys(event.text.text)) typed(std::move(key));
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents (or the texture) are gone: make it anew from the next frame.
        if (event.type == SDL_RENDER_DEVICE_RESET) {
            SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
        }
        presented_ = false;
        presentedAt_ = 0;
        redraw_ = true;
        break;
    default: break;
    }
}

void SdlConsole::typed(std::string key) {
    if (typed_.size() < KeyBuffer::kCapacity) typed_.push_back(std::move(key));
}

bool SdlConsole::changedSinceShown(const Frame& frame) const {
    return !presented_ || frame.serial != presentedSerial_ || visible(frame) != pictureShown_;
}

void SdlConsole::show(const Frame& frame, Nanos now) {
    pictureShown_ = false;
    if (visible(frame) && texture_) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            convertFrame(frame, pixels, pitch);
            SDL_UnlockTexture(texture_);
            pictureShown_ = true;
        }
    }
    presented_ = true;
    presentedSerial_ = frame.serial;
    presentedAt_ = now;
    draw();
}

void SdlConsole::draw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int w = 0, h = 0;
    if (pictureShown_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
        const Viewport v = letterbox(w, h);
        const SDL_Rect dst{v.x, v.y, v.w, v.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    redraw_ = false;
}

void SdlConsole::toggleFullscreen() {
    const bool leaving = fullscreen();
    SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(leaving ? SDL_ENABLE : SDL_DISABLE);  // a keyboard-only game
    redraw_ = true;
}

void SdlConsole::saveScreenshot(const Frame& frame) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const std::filesystem::path path = nextScreenshotPath(screenshotFolder_, local);

    // What the window shows: the picture, or black.
    std::string error;
    bool saved;
    if (visible(frame)) {
        saved = writePng(path.string(), frame.pixels.data(), kScreenWidth, kScreenHeight,
                         frame.palette.data(), &error);
    } else {
        const std::vector<uint8_t> black(size_t(kScreenWidth) * kScreenHeight, 0);
        const std::array<uint8_t, 768> palette{};
        saved = writePng(path.string(), black.data(), kScreenWidth, kScreenHeight, palette.data(),
                         &error);
    }
    if (saved) {
        std::fprintf(stderr, "space4: screenshot saved as %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "space4: screenshot not saved: %s\n", error.c_str());
    }
}

void SdlConsole::quitIfAsked() {
    if (!quit_) return;
    quit_ = false;  // once: the game's quit action may still show a frame on its way out
    throw EndOfRun{"quit"};
}

}  // namespace platform
