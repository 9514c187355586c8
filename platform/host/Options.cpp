#include "platform/host/Options.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/BuildConfig.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

template <class T>
bool parseNumber(const std::string& s, T& out, int base = 10) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) b += 2;
    auto [end, ec] = std::from_chars(b, e, out, base);
    return ec == std::errc() && end == e && b != e;
}

}  // namespace

std::string helpText() {
    return "usage: space4 [options]\n"
           "\n"
           "  --data DIR          folder of the game's data files (default: beside the program)\n"
           "  --drive-c DIR       folder that stands for drive C:, where the saved game lives\n"
           "                      (default: $XDG_DATA_HOME/space4/drive_c or\n"
           "                      ~/.local/share/space4/drive_c)\n"
           "  --nosound           a machine without a sound card\n"
           "  --seed N            seed the random generator with N at each new game\n"
           "  --fullscreen        start in fullscreen (Alt+Enter or F11 toggle it)\n"
           "  --sb-port HEX       the Sound Blaster's base port (210..260, default 220)\n"
           "  --sb-irq N          the Sound Blaster's interrupt (2, 3, 5, 7; default 7)\n"
           "  --headless          no window and no audio device; a virtual clock\n"
           "  --realtime          headless, but on the real clock\n"
           "  --keys SCRIPT       headless: keys to type, e.g. '<space> <right*10> <esc> y'\n"
           "  --keys-file FILE    headless: read the key script from FILE\n"
           "  --trace FILE        headless: one line per observable event ('-' = stdout)\n"
           "  --state FILE        headless: every GameState field at the end of the run\n"
           "  --screenshot FILE   headless: the last presented frame as PNG\n"
           "  --audio-out FILE    headless: all sound as a WAV file\n"
           "  --record FILE       write a recording of the game to FILE as it is played\n"
           "  --replay FILE       window: play the recording FILE, then hand over the keys\n"
           "                      (headless: give a recording with --keys-file)\n"
           "  --help              this text\n"
           "  --version           the version\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") o.headless = true;
        else if (arg == "--realtime") o.realtime = true;
        else if (arg == "--nosound") o.nosound = true;
        else if (arg == "--fullscreen") o.fullscreen = true;
        else if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--version") o.version = true;
        else if (arg == "--keys") {
            if (!value(v)) return false;
            o.keys = v;
        } else if (arg == "--keys-file") {
            if (!value(v)) return false;
            o.keysFile = v;
        } else if (arg == "--trace") {
            if (!value(o.trace)) return false;
        } else if (arg == "--state") {
            if (!value(o.state)) return false;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (arg == "--audio-out") {
            if (!value(o.audioOut)) return false;
        } else if (arg == "--record") {
            if (!value(o.record)) return false;
        } else if (arg == "--replay") {
            if (!value(o.replay)) return false;
        } else if (arg == "--data") {
            if (!value(v)) return false;
            o.dataDir = v;
        } else if (arg == "--drive-c") {
            if (!value(v)) return false;
            o.driveC = v;
        } else if (arg == "--seed") {
            uint32_t s = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, s)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            o.seed = s;
        } else if (arg == "--sb-port") {
            uint16_t p = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, p, 16)) {
                error = "--sb-port needs a hexadecimal port such as 220, not '" + v + "'";
                return false;
            }
            o.sbPort = p;
        } else if (arg == "--sb-irq") {
            int q = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, q) || q < 0 || q > 15) {
                error = "--sb-irq needs an interrupt number from 0 to 15, not '" + v + "'";
                return false;
            }
            o.sbIrq = q;
        } else {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    if (o.realtime) o.headless = true;
    if (o.headless && !o.replay.empty()) {
        error = "--replay plays in the window; headless, give the recording with --keys-file";
        return false;
    }
    if (o.keys && o.keysFile) {
        error = "--keys and --keys-file cannot be given together";
        return false;
    }
    return true;
}

fs::path defaultDataDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    const fs::path here = exe.parent_path();
    for (const fs::path& candidate :
         {here / "data", here / ".." / "share" / "space4", fs::path(SPACE4_INSTALL_DATA_DIR),
          fs::path(SPACE4_BUILD_DATA_DIR)})
        if (fs::exists(candidate / "space.fnt", ec)) return candidate.lexically_normal();
    return here / "data";
}

fs::path defaultDriveC() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "space4" / "drive_c";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "space4" / "drive_c";
    return fs::current_path() / "drive_c";
}

}  // namespace platform
