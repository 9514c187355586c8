#pragma once
// The real windowed game on a private X server (Xvfb), driven by real key events (xdotool):
// used by the window's tests and by the benchmarks that measure it.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace window_rig {

using namespace std::chrono_literals;

// Whether a program is on the PATH.
inline bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
inline std::string missingTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!haveProgram(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

// CPU time of a process so far (user + system), in seconds; -1 once it is gone.
// Skips the test, saying why, where Xvfb or xdotool is missing.
#define NEED_TOOLS()                                                                                  \
    do {                                                                                              \
        if (const std::string missing = window_rig::missingTools(); !missing.empty())                 \
            GTEST_SKIP() << "the window tests need " << missing << " (apt-get install xvfb xdotool)"; \
    } while (0)

inline double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int keepFd = -1,
                   const std::string& output = "/dev/null") {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1), dup2(out, 2);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) close(fd);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Ends a process we started and collects it.
inline void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Polls until pred holds; false when limit passes first. Tests wait for what they need with it
// (a picture, a title, a file), the limit only stopping a test that would otherwise hang.
template <class Pred>
bool waitUntil(Pred&& pred, std::chrono::milliseconds limit = 120s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A private X server without a window manager.
class Xvfb {
public:
    explicit Xvfb(int width = 1920, int height = 1080) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                     {}, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        display_ = ":" + number;
        x_ = XOpenDisplay(display_.c_str());
        if (!x_) throw std::runtime_error("cannot open " + display_);
    }
    ~Xvfb() {
        if (x_) XCloseDisplay(x_);
        stop(pid_);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }
    Display* x() const { return x_; }

    // Runs an xdotool command on this display; its first line of output.
    std::string xdotool(const std::string& args) const {
        const std::string cmd = "DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return {};
        char line[256] = {};
        std::string out;
        if (fgets(line, sizeof line, p)) out = line;
        pclose(p);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }

    // The screen's pixels in a rectangle, 0xRRGGBB each.
    std::vector<uint32_t> grab(int x, int y, int w, int h) const {
        std::vector<uint32_t> px;
        XImage* img =
            XGetImage(x_, DefaultRootWindow(x_), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!img) return px;
        px.reserve(size_t(w) * h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) px.push_back(uint32_t(XGetPixel(img, i, j)) & 0xFFFFFF);
        XDestroyImage(img);
        return px;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
    Display* x_ = nullptr;
};

// The windowed game on an Xvfb, with the disk audio driver (no sound server needed).
class WindowGame {
public:
    // output takes the program's standard output and error; more: variables set after ours.
    WindowGame(const Xvfb& x, const std::vector<std::string>& args, const std::string& home,
               const std::string& output = "/dev/null", const std::vector<std::string>& more = {})
        : x_(x) {
        std::vector<std::string> argv{SPACE4_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = {"DISPLAY=" + x.display(),
                                        "SDL_AUDIODRIVER=disk",
                                        "SDL_DISKAUDIOFILE=/dev/null",
                                        "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_DATA_HOME=" + home + "/data",
                                        "XDG_PICTURES_DIR=" + home,
                                        "HOME=" + home};
        env.insert(env.end(), more.begin(), more.end());
        // In a sanitizer build, Xlib's and SDL's own allocations kept until exit would count as
        // leaks and fail the run; the game's own leaks are caught by the headless tests.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
        pid_ = spawn(argv, env, -1, output);
    }
    ~WindowGame() { stop(pid_); }
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    pid_t pid() const { return pid_; }

    // Waits for the window to be mapped and gives it the keyboard; false if it never comes.
    bool waitForWindow(std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            window_ = x_.xdotool("search --onlyvisible --pid " + std::to_string(pid_));
            if (!window_.empty()) {
                x_.xdotool("windowfocus --sync " + window_);
                return true;
            }
            if (exited()) return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    const std::string& window() const { return window_; }

    // Real key events (XTEST), as a player's keyboard makes them; names are X keysyms.
    void key(const std::string& keysym, std::chrono::milliseconds after = 400ms) {
        x_.xdotool("key --clearmodifiers " + keysym);
        std::this_thread::sleep_for(after);
    }

    // The window's geometry on the screen: x, y, width, height.
    std::optional<std::array<int, 4>> geometry() const {
        const std::string cmd = "DISPLAY=" + x_.display() + " xdotool getwindowgeometry --shell " + window_;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return std::nullopt;
        std::array<int, 4> r{};
        char line[128];
        int found = 0;
        while (fgets(line, sizeof line, p)) {
            int v = 0;
            if (std::sscanf(line, "X=%d", &v) == 1) r[0] = v, found++;
            else if (std::sscanf(line, "Y=%d", &v) == 1) r[1] = v, found++;
            else if (std::sscanf(line, "WIDTH=%d", &v) == 1) r[2] = v, found++;
            else if (std::sscanf(line, "HEIGHT=%d", &v) == 1) r[3] = v, found++;
        }
        pclose(p);
        if (found != 4) return std::nullopt;
        return r;
    }

    // Asks the window to close, as the window manager's close button does (WM_DELETE_WINDOW).
    void close() {
        Display* d = x_.x();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(std::stoul(window_));
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
        XFlush(d);
    }

    bool exited() {
        if (done_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            done_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            pid_ = -1;
        }
        return done_;
    }
    // Waits for the program to end by itself; its exit status, or nothing on a timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!exited()) {
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return status_;
    }

private:
    const Xvfb& x_;
    pid_t pid_ = -1;
    std::string window_;
    bool done_ = false;
    int status_ = -1;
};

// A PNG as 0xRRGGBB pixels; empty when it cannot be read.
inline std::vector<uint32_t> readRgb(const std::string& path, int* width = nullptr, int* height = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> raw(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, raw.data(), 0, nullptr)) return {};
    std::vector<uint32_t> px(size_t(image.width) * image.height);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(raw[3 * i]) << 16 | uint32_t(raw[3 * i + 1]) << 8 | raw[3 * i + 2];
    if (width) *width = int(image.width);
    if (height) *height = int(image.height);
    return px;
}

}  // namespace window_rig
