#pragma once
// The windowed host's display and keyboard: an SDL window showing the adapter's 640x480 picture
// at a whole-number scale, and the window's key presses fed into the BIOS keyboard buffer.
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/kits/Console.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

struct SdlOptions {
    std::string title = "space4";
    bool fullscreen = false;               // start on the whole desktop
    std::filesystem::path screenshotFolder;  // empty: defaultScreenshotFolder()
};

class SdlConsole final : public Console {
public:
    // Opens the window. Null, with the reason in *error, when no display can be opened; SDL's
    // video is shut down again then.
    static std::unique_ptr<SdlConsole> open(const SdlOptions& options, std::string* error = nullptr);
    ~SdlConsole() override;
    SdlConsole(const SdlConsole&) = delete;
    SdlConsole& operator=(const SdlConsole&) = delete;

    void present(const Frame& frame, Nanos now) override;
    void pollKeyboard(KeyBuffer& buffer, const Frame& frame, Nanos now) override;
    void textOut(std::string_view text) override;

    bool fullscreen() const;
    const std::filesystem::path& screenshotFolder() const { return screenshotFolder_; }
    void setTitle(const std::string& title);

private:
    SdlConsole() = default;
    // Handles every event waiting; keys typed go to typed_, the window's own keys act at once.
    void pumpEvents(const Frame& frame);
    void handle(const SDL_Event& event, const Frame& frame);
    void typed(std::string key);
    bool changedSinceShown(const Frame& frame) const;
    void show(const Frame& frame, Nanos now);  // converts the frame and draws it
    void draw();                               // draws the texture as it is
    void toggleFullscreen();
    void saveScreenshot(const Frame& frame);
    void quitIfAsked();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::filesystem::path screenshotFolder_;

    // Keys typed while the game was not reading the keyboard (during a present), as the
    // keyboard interrupt would have stored them; they reach the buffer at the next read.
    std::deque<std::string> typed_;

    bool videoUp_ = false;
    bool pictureShown_ = false;     // false: the window shows black (display off, text mode)
    bool presented_ = false;        // whether any frame has been shown
    uint64_t presentedSerial_ = 0;  // the frame last shown
    Nanos presentedAt_ = 0;
    bool redraw_ = false;           // the window was exposed or resized
    bool quit_ = false;             // the window was closed: the next call ends the run
};

}  // namespace platform
