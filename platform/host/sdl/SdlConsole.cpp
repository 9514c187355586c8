#include "platform/host/sdl/SdlConsole.h"

#include <SDL.h>

#include <csignal>

#include <array>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/host/FileNames.h"
#include "platform/host/FrameConvert.h"
#include "platform/host/Png.h"
#include "platform/kits/TimeOfDay.h"
#include "platform/host/sdl/QuietStart.h"
#include "platform/host/sdl/Screenshot.h"
#include "platform/host/sdl/SdlKeys.h"
#include "platform/host/sdl/WindowBackground.h"
#include "platform/host/sdl/WindowIcon.h"
#include "platform/host/sdl/WindowManager.h"

namespace platform {

namespace {

// How often a polling game has the window system asked for events: the real clock's sleep slice,
// so the host asks once per sleep, not at each of the 2,000 keyboard polls of a second.
constexpr Nanos kPumpInterval = RealClock::kSleepSlice;
// Wall time: the least between two looks at the window system's connection, and the most
// between two pumps of SDL's while nothing comes in. A pump keeps the screen saver away (SDL
// holds it off from its pumps, every 30 s); a signal that ends the program has the next look
// pump at once (see watchEndingSignals).
constexpr auto kLookInterval = std::chrono::milliseconds(2);
constexpr auto kIdlePumpInterval = std::chrono::seconds(5);

// Set by a signal that ends the program; SDL's own handler, run with it, has the quit event sent
// at the next pump.
std::atomic<bool> endingSignalled{false};

// A graphics processor shows itself as a DRM render node (Mesa's drivers) or as NVIDIA's device.
// Without one, OpenGL is Mesa's CPU rasterizer, and painting the window's surface ourselves beats
// it both in starting up (no shaders compiled at run time) and in every present.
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
            if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
                SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
            else SDL_SetError("the display named by DISPLAY or WAYLAND_DISPLAY could not be opened");
            return false;
        }
    }
    return true;
}

// Whether to draw through a renderer: when the user chose one (SDL_RENDER_DRIVER) or a graphics
// processor is likely. True as well if that renderer will be OpenGL.
struct RenderChoice {
    bool renderer;
    bool opengl;
};
RenderChoice chooseRenderer() {
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
#ifdef _WIN32
    // SDL's first choice there is Direct3D, which on a window made for OpenGL presents without end.
    if (!chosen) return {true, false};
#endif
    if (!chosen) return {gpuLikely(), gpuLikely()};
    return {true, SDL_strncasecmp(chosen, "opengl", 6) == 0};
}

SDL_Rect toRect(const Viewport& v) { return {v.x, v.y, v.w, v.h}; }

// The window system's note that the just mapped window is to be drawn: it is black already.
void forgetFirstExposure() {
    SDL_PumpEvents();
    SDL_FilterEvents(
        [](void*, SDL_Event* e) {
            return e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_EXPOSED ? 0 : 1;
        },
        nullptr);
}

// SDL makes SIGINT and SIGTERM end the program as the window's close does, with a quit event
// sent at its next pump; each of its handlers is wrapped so that the signal also has the next
// look pump. A hang-up (the terminal that started the game closed, or the session ended) ends
// the program the same way: SDL's handler for SIGTERM is run for it. A signal is left alone when
// ignored (nohup) or taken already, or when SDL handles no signals.
void watchEndingSignals() {
#if !defined(_WIN32)  // Windows has none of these signals
    static void (*sdlHandler[3])(int) = {};
    constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    constexpr void (*kOurs[3])(int) = {[](int) { endingSignalled = true, sdlHandler[0](SIGINT); },
                                       [](int) { endingSignalled = true, sdlHandler[1](SIGTERM); },
                                       [](int) { endingSignalled = true, sdlHandler[2](SIGTERM); }};
    struct sigaction term {};
    if (sigaction(SIGTERM, nullptr, &term) != 0) return;
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        if (sigaction(kSignals[i], nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO)) continue;
        if (kSignals[i] == SIGHUP) {
            // Free only: SDL takes no hang-up, and one ignored or taken is not ours to change.
            if (now.sa_handler != SIG_DFL || (term.sa_flags & SA_SIGINFO)) continue;
            now = term;
        }
        if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) continue;
        sdlHandler[i] = now.sa_handler;
        struct sigaction ours {};
        ours.sa_handler = kOurs[i];
        sigemptyset(&ours.sa_mask);
        sigaction(kSignals[i], &ours, nullptr);
    }
#endif
}

// What a screenshot shows before the game has shown anything.
const Frame& blankFrame() {
    static const Frame blank{};
    return blank;
}

}  // namespace

SdlConsole::SdlConsole(const SdlOptions& options) : options_(options) {}

std::unique_ptr<SdlConsole> SdlConsole::open(const SdlOptions& options, std::string* error) {
    auto fail = [error](const char* what) -> std::unique_ptr<SdlConsole> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // The game paces itself by the machine clock, so a present must never wait for the
    // monitor's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");

    noSessionBusAutolaunch();
    skipComposeTable();
    skipUnreachableWayland();

    std::unique_ptr<SdlConsole> c(new SdlConsole(options));
    if (!c->video_.start(SDL_INIT_VIDEO)) return fail("no display");  // shut down again as c goes
    watchEndingSignals();
    if (!showsPictures(SDL_GetCurrentVideoDriver())) return fail("no display");

    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
    const int scale = windowScale(usable.w, usable.h);
    const int w = kScreenWidth * scale, h = kScreenHeight * scale;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    const int x = usable.x + (usable.w - w) / 2, y = usable.y + (usable.h - h) / 2;
    const RenderChoice choice = chooseRenderer();
    // The window's surface goes straight to the window system (shared memory on X11), not
    // through a renderer of SDL's own.
    if (!choice.renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A window for OpenGL is made so from the start: SDL would otherwise destroy and remake it
    // when the renderer comes, which costs as much again as the whole start.
    if (choice.opengl)
        c->window_.reset(SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags | SDL_WINDOW_OPENGL));
    if (!c->window_) c->window_.reset(SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags));
    if (!c->window_) return fail("no window");
    SDL_SetWindowMinimumSize(c->window_.get(), kScreenWidth / 2, kScreenHeight / 2);
    if (!options.icon.empty()) setWindowIcon(c->window_.get(), options.icon);

    if (choice.renderer) {
        c->renderer_.reset(SDL_CreateRenderer(c->window_.get(), -1, 0));  // any renderer, no vsync
        if (!c->renderer_) return fail("no renderer");
        c->texture_.reset(SDL_CreateTexture(c->renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
        if (!c->texture_) return fail("no texture");
        SDL_SetTextureScaleMode(c->texture_.get(),
                                options.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    // The picture is kept in the format of what it is copied to, so scaling it is a plain copy.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (!c->renderer_) {
        SDL_Surface* surface = SDL_GetWindowSurface(c->window_.get());
        if (!surface) return fail("no window surface");
        if (surface->format->BytesPerPixel != 4) return fail("the display does not have 32-bit pixels");
        format = surface->format->format;
    }
    c->picture_.reset(SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, format));
    if (!c->picture_) return fail("no picture");
    SDL_FillRect(c->picture_.get(), nullptr, SDL_MapRGB(c->picture_->format, 0, 0, 0));

    c->screenshotFolder_ =
        options.screenshotFolder.empty() ? defaultScreenshotFolder() : options.screenshotFolder;
    // Black at once, not whatever the window held: filled by the window system where it can,
    // which spares sending a whole window of black pixels, twice (once more when the mapped
    // window is first exposed).
    const bool blackByServer = !c->renderer_ && keepBackgroundBlack(c->window_.get());
    SDL_ShowWindow(c->window_.get());
    c->frameToFit_ = {usable.x, usable.y, usable.w, usable.h};
    c->events_ = std::make_unique<EventGate>(c->window_.get());
    if (options.fullscreen) c->toggleFullscreen();
    SDL_StartTextInput();
    if (blackByServer) forgetFirstExposure();
    else c->repaintAll();
    c->shown_.rememberBlack();  // so the start's black frames (text screen, a cleared mode) cost no paint
    return c;
}

// The window manager's frame is known only once the manager has framed the shown window (SDL
// learns it from the window's events): where window and frame together would not fit the work
// area, the window takes the largest scale at which they do.
void SdlConsole::fitFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (fullscreen_) frameToFit_.reset();
    if (!frameToFit_ || SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;  // not framed yet, or never (no window manager)
    const Viewport usable = *frameToFit_;
    frameToFit_.reset();
    const int framedW = usable.w - left - right, framedH = usable.h - top - bottom;
    const int scale = windowScale(framedW, framedH);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (w <= kScreenWidth * scale && h <= kScreenHeight * scale) return;
    w = kScreenWidth * scale, h = kScreenHeight * scale;
    SDL_SetWindowSize(window_.get(), w, h);
    SDL_SetWindowPosition(window_.get(), usable.x + left + std::max(0, framedW - w) / 2,
                          usable.y + top + std::max(0, framedH - h) / 2);
    redraw_ = true;
}

SdlConsole::~SdlConsole() = default;

void SdlConsole::pace(PacedClock& clock, std::function<bool()> quiet) {
    clock_ = &clock;
    quiet_ = std::move(quiet);
    clock.pace(*this);
}

Nanos SdlConsole::nextTimedInput() const {
    return options_.keyRepeat == KeyRepeat::Desktop || paused_ ? kNever : typematic_.nextDue();
}

void SdlConsole::soundTick() {
    // The game asked to be woken only from this moment on: an earlier call leaves it asleep.
    if (std::chrono::steady_clock::now().time_since_epoch().count() <
        soundWakeFrom_.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard lock(soundMutex_);
        ++soundTicks_;
    }
    soundTicked_.notify_one();
}

void SdlConsole::waitForSound(std::chrono::steady_clock::time_point until) {
    // Keys wait in the window system meanwhile: the machine runs at most the lead ahead, so
    // they are seen at the next wake, as they would be after a slice of the clock's own. A call
    // that leaves more than a buffer's worth of the sleep does not wake the game: the next one
    // still comes in time, so the game wakes at every other call.
    std::unique_lock lock(soundMutex_);
    const uint64_t seen = soundTicks_;
    soundWakeFrom_.store((until - std::chrono::nanoseconds(soundBuffer_)).time_since_epoch().count(),
                         std::memory_order_release);
    soundTicked_.wait_until(lock, until, [&] { return soundTicks_ != seen; });
}

Nanos SdlConsole::machineNow() const { return clock_ ? clock_->now() : polledAt_; }

bool SdlConsole::waitForInput(std::chrono::steady_clock::time_point until) {
    for (;;) {
        if (!typed_.empty() || quit_ || paused_) return true;
        if (redraw_) repaintAll();
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // SDL waits on the X connection (poll) for as long as it is asked: no wake-ups meanwhile.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(left.count())))
            handle(event, lastFrame_ ? *lastFrame_ : blankFrame());
        fullPumpAt_ = std::chrono::steady_clock::now();
    }
}

void SdlConsole::present(const Frame& frame, Nanos now) {
    lastFrame_ = &frame;
    pumpEvents(frame, now, false);
    waitWhilePaused(frame);
    quitIfAsked();
    if (changedSinceShown(frame)) {
        show(frame, now);
    } else if (redraw_) {
        repaintAll();
    }
}

void SdlConsole::pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) {
    lastFrame_ = &frame;
    pumpEvents(frame, now, false);
    waitWhilePaused(frame);
    quitIfAsked();
    while (!typed_.empty()) {
        enter(buffer, std::move(typed_.front()), now);
        typed_.pop_front();
    }
    enterRepeats(buffer, now);
    // While the game polls, a changed picture shows at most once a retrace.
    if (changedSinceShown(frame) && now - presentedAt_ >= kRetracePeriod) {
        show(frame, now);
    } else if (redraw_) {
        repaintAll();
    }
}

void SdlConsole::enter(KeyBuffer& buffer, std::string key, Nanos now) {
    if (!buffer.push(std::move(key)) && options_.onKeyLost) options_.onKeyLost(now);
}

void SdlConsole::enterRepeats(KeyBuffer& buffer, Nanos now) {
    if (options_.keyRepeat == KeyRepeat::Desktop) return;
    for (size_t n = typematic_.take(now); n > 0; --n) {
        if (options_.keyRepeat == KeyRepeat::Dos) enter(buffer, typematic_.key(), now);
        else if (buffer.empty()) buffer.push(typematic_.key());  // steady: the rest are let go
    }
}

void SdlConsole::textOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void SdlConsole::setTitle(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }

void SdlConsole::pumpEvents(const Frame& frame, Nanos now, bool force) {
    if (!force && pumpedOnce_ && now - pumpedAt_ < kPumpInterval && now >= pumpedAt_) return;
    pumpedOnce_ = true;
    pumpedAt_ = now;
    polledAt_ = now;
    // A machine running ahead of the wall passes many pump intervals in a moment (with sound,
    // a wake's worth at once): nothing new can have come in the meantime, so the connection is
    // looked at again only once the wall has moved on.
    const auto wall = std::chrono::steady_clock::now();
    if (!force && wall - lookedAt_ < kLookInterval) return;
    lookedAt_ = wall;
    // One look at the connection; one trip to the window system only if it has something, then
    // the queue drained without another. SDL turns signals (SIGINT, SIGTERM) into quit events
    // only while it pumps: it pumps at once after one, and now and then whatever comes in.
    const bool due = endingSignalled.exchange(false) || wall - fullPumpAt_ >= kIdlePumpInterval;
    if (due || !events_ || events_->mayHaveEvents()) {
        SDL_PumpEvents();
        fullPumpAt_ = wall;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event, frame);
    fitFrame();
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
        case SDL_WINDOWEVENT_FOCUS_LOST:
            typematic_.releaseAll();  // no key's release reaches a window without the keyboard
            if (options_.pauseOnFocusLoss && !paused_) {
                setPaused(true);
                pausedByFocus_ = true;
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (pausedByFocus_) setPaused(false);
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: keyDown(event, frame); break;
    case SDL_KEYUP: typematic_.release(uint32_t(event.key.keysym.scancode)); break;
    case SDL_TEXTINPUT: textInput(event); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents (or the texture) are gone: make it anew from the next frame.
        if (event.type == SDL_RENDER_DEVICE_RESET && renderer_) {
            texture_.reset();  // the old one goes before the new one is made
            texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
            if (texture_)
                SDL_SetTextureScaleMode(texture_.get(),
                                        options_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        shown_.forget();
        presented_ = false;
        presentedAt_ = 0;
        redraw_ = true;
        break;
    default: break;
    }
}

void SdlConsole::keyDown(const SDL_Event& event, const Frame& frame) {
    const bool repeat = event.key.repeat != 0;
    const bool ownRepeats = options_.keyRepeat != KeyRepeat::Desktop;
    dropRepeatText_ = repeat && ownRepeats;
    if (dropRepeatText_) return;  // the window makes its own
    KeyPress press = translateKeyDown(event.key.keysym, repeat);
    switch (press.host) {
    case HostKey::ToggleFullscreen: toggleFullscreen(); break;
    case HostKey::Screenshot: saveScreenshot(frame); break;
    case HostKey::Pause: setPaused(!paused_); break;
    case HostKey::Speech:
        if (options_.onSpeechKey) options_.onSpeechKey(press.speech);
        if (press.speech != SpeechKey::Stop) break;
        // Ctrl is still a key of the keyboard: going down, it ends another key's repeats.
        [[fallthrough]];
    case HostKey::None: {
        if (paused_ || !ownRepeats) {
            if (!press.key.empty() && !paused_) typed(std::move(press.key));
            break;
        }
        // As on the PC's keyboard, the last key to go down is the one that repeats, whatever
        // it is (a shift key repeats too, making nothing).
        typematic_.releaseAll();
        awaitingText_.reset();
        const auto id = uint32_t(event.key.keysym.scancode);
        if (press.key.empty()) {
            awaitingText_ = id;  // an ordinary key: its character comes as text next
        } else {
            typematic_.press(id, press.key, machineNow());
            typed(std::move(press.key));
        }
        break;
    }
    }
}

void SdlConsole::textInput(const SDL_Event& event) {
    if (std::exchange(dropRepeatText_, false) || paused_) return;  // a paused machine has no keyboard
    std::vector<std::string> keys = textKeys(event.text.text);
    if (awaitingText_ && keys.size() == 1) typematic_.press(*awaitingText_, keys.front(), machineNow());
    awaitingText_.reset();
    for (std::string& key : keys) typed(std::move(key));
}

void SdlConsole::typed(std::string key) {
    if (typed_.size() < KeyBuffer::kCapacity) typed_.push_back(std::move(key));
    else if (options_.onKeyLost) options_.onKeyLost(machineNow());
}

void SdlConsole::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    pausedByFocus_ = false;
    typematic_.releaseAll();
    if (options_.onPause) options_.onPause(paused);
    updateTitle();
}

void SdlConsole::updateTitle() {
    const std::string title = paused_ ? options_.title + " - paused (press Pause to go on)" : options_.title;
    SDL_SetWindowTitle(window_.get(), title.c_str());
}

// A paused machine does nothing at all: the game's thread sleeps in the window system's event
// queue until the Pause key (or the focus coming back) lets it go on. The window keeps its own
// keys and repaints when exposed.
void SdlConsole::waitWhilePaused(const Frame& frame) {
    while (paused_ && !quit_) {
        SDL_Event event;
        if (SDL_WaitEvent(&event)) handle(event, frame);
        if (redraw_) repaintAll();
    }
}

bool SdlConsole::changedSinceShown(const Frame& frame) const {
    return !presented_ || frame.serial != presentedSerial_;
}

std::array<uint32_t, 256> SdlConsole::coloursFor(const Frame& frame) const {
    std::array<uint32_t, 256> colours;
    colours.fill(SDL_MapRGB(picture_->format, 0, 0, 0));
    if (!pictureVisible(frame)) return colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] =
            SDL_MapRGB(picture_->format, widenComponent(frame.palette[3 * i]),
                       widenComponent(frame.palette[3 * i + 1]), widenComponent(frame.palette[3 * i + 2]));
    return colours;
}

void SdlConsole::show(const Frame& frame, Nanos now) {
    if (clock_) clock_->waitForWall(now);  // drawn ahead of the wall: seen at its moment
    const RowSpan rows = shown_.changedRows(frame);
    presented_ = true;
    presentedSerial_ = frame.serial;
    presentedAt_ = now;
    if (rows.empty() && !redraw_) return;  // a change that looks the same
    const ColumnSpan columns = shown_.changedColumns(frame, rows);
    if (!rows.empty()) {
        convertRows(frame.pixels, rows, coloursFor(frame), picture_->pixels, picture_->pitch);
        shown_.remember(frame, rows);
    }
    if (redraw_) {
        repaintAll();
    } else {
        paintRows(rows, columns);
    }
}

void SdlConsole::repaintAll() {
    redraw_ = false;
    if (renderer_) {
        if (texture_) SDL_UpdateTexture(texture_.get(), nullptr, picture_->pixels, picture_->pitch);
        paintRows({}, {});
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const SDL_Rect src{0, 0, kScreenWidth, kScreenHeight};
    SDL_Rect dst = toRect(placePicture(surface->w, surface->h, options_.scaling));
    if (dst.w > 0 && dst.h > 0) {
        if (options_.smooth) SDL_SoftStretchLinear(picture_.get(), &src, surface, &dst);
        else SDL_SoftStretch(picture_.get(), &src, surface, &dst);
    }
    SDL_UpdateWindowSurface(window_.get());
}

void SdlConsole::paintRows(RowSpan rows, ColumnSpan columns) {
    if (renderer_) {
        if (!rows.empty() && texture_) {
            const SDL_Rect band{0, rows.first, kScreenWidth, rows.last - rows.first};
            SDL_UpdateTexture(texture_.get(), &band,
                              static_cast<uint8_t*>(picture_->pixels) + size_t(rows.first) * picture_->pitch,
                              picture_->pitch);
        }
        int w = 0, h = 0;
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        if (texture_ && SDL_GetRendererOutputSize(renderer_.get(), &w, &h) == 0) {
            const SDL_Rect dst = toRect(placePicture(w, h, options_.scaling));
            SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
        }
        SDL_RenderPresent(renderer_.get());
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    const Viewport v = placePicture(surface->w, surface->h, options_.scaling);
    if (v.w <= 0 || v.h <= 0) return;
    // The band of window rows that shows these screen rows, one row wider on each side so that a
    // filtered picture blends into its neighbours as the whole picture would.
    const int first = std::max(0, rows.first - 1), last = std::min(kScreenHeight, rows.last + 1);
    const int top = v.y + int(int64_t(first) * v.h / kScreenHeight);
    const int bottom = v.y + int(int64_t(last) * v.h / kScreenHeight);
    // Within it only the changed columns, where every screen pixel is a whole number of window
    // pixels wide and sharp, so a part of the stretch lands exactly as the whole one would; the
    // window system then copies a few pixels per blink of the marker instead of whole rows.
    int left = 0, right = kScreenWidth;
    if (!options_.smooth && v.w % kScreenWidth == 0 && !columns.empty())
        left = columns.first, right = columns.last;
    const int scale = v.w / kScreenWidth;
    SDL_Rect src{left, first, right - left, last - first};
    SDL_Rect dst{v.x + left * scale, top, left == 0 && right == kScreenWidth ? v.w : (right - left) * scale,
                 bottom - top};
    if (dst.h <= 0) return;
    if (options_.smooth) SDL_SoftStretchLinear(picture_.get(), &src, surface, &dst);
    else SDL_SoftStretch(picture_.get(), &src, surface, &dst);
    SDL_UpdateWindowSurfaceRects(window_.get(), &dst, 1);
}

void SdlConsole::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_ && !windowManagerRunning(window_.get())) {
        // Nobody would grant the request: cover the display with a bare window instead.
        SDL_GetWindowPosition(window_.get(), &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_.get(), &windowedW_, &windowedH_);
        SDL_Rect bounds{0, 0, windowedW_, windowedH_};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &bounds);
        SDL_SetWindowBordered(window_.get(), SDL_FALSE);
        SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
        SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
        SDL_RaiseWindow(window_.get());
        fakeFullscreen_ = true;
    } else if (!fullscreen_ && fakeFullscreen_) {
        SDL_SetWindowBordered(window_.get(), SDL_TRUE);
        SDL_SetWindowSize(window_.get(), windowedW_, windowedH_);
        SDL_SetWindowPosition(window_.get(), windowedX_, windowedY_);
        fakeFullscreen_ = false;
    } else {
        SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);  // a keyboard-only game
    redraw_ = true;
}

void SdlConsole::saveScreenshot(const Frame& frame) {
    const std::time_t t = std::time(nullptr);
    const std::filesystem::path path = nextScreenshotPath(screenshotFolder_, localTime(t));

    std::string error;
    if (writeScreenPng(utf8Of(path), frame, &error)) {
        report("screenshot saved as " + utf8Of(path));
    } else {
        report("screenshot not saved: " + error);
    }
}

void SdlConsole::quitIfAsked() {
    if (!quit_) return;
    quit_ = false;  // once: the game's quit action may still show a frame on its way out
    throw EndOfRun{"quit"};
}

}  // namespace platform
