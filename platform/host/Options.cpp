#include "platform/host/Options.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/host/FileNames.h"
#ifdef _WIN32
#include "platform/host/win/KnownFolders.h"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

// Values read as text and checked here, so that bases and ranges are exactly ours (CLI11 would
// take "0x10" or "010" for a number as C does).
struct RawValues {
    std::string keys, keysFile, seed, data, driveC, sbPort = "220", sbIrq = "7", volume, scaling = "integer",
                                                   filter = "sharp";
};

template <class T>
bool parseNumber(std::string_view s, T& out, int base = 10) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [end, ec] = std::from_chars(b, e, out, base);
    return ec == std::errc() && end == e && b != e;
}

// The one definition of every option. Settings a player keeps are configurable (they may stand
// in the config file); the rest are for one run only.
void define(CLI::App& app, Options& o, RawValues& raw) {
    app.set_help_flag();  // --help is an ordinary flag: main prints helpText()
    app.add_flag("-h,--help", o.help, "this text")->configurable(false);
    app.add_flag("--version", o.version, "the version")->configurable(false);

    app.add_option("--data", raw.data, "folder of the game's data files (default: beside the program)")->type_name("DIR");
    app.add_option("--drive-c", raw.driveC,
                   "folder that stands for drive C:, where the saved game lives (default: "
                   "$XDG_DATA_HOME/space4/drive_c or ~/.local/share/space4/drive_c)")->type_name("DIR");
    app.add_flag("--nosound", o.nosound, "a machine without a sound card")->configurable(false);
    app.add_option("--seed", raw.seed, "seed the random generator with N at each new game")->configurable(false)->type_name("N");
    app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (Alt+Enter or F11 toggle it)");
    app.add_option("--volume", raw.volume, "loudness, 0 (silent) to 100 (default; the loudest sound just below full scale)")->type_name("0..100");
    app.add_option("--scaling", raw.scaling, "integer: whole steps of 640x480 (default); fit: the largest 4:3 picture")
        ->check(CLI::IsMember({"integer", "fit"}))->type_name("MODE");
    app.add_option("--filter", raw.filter, "sharp: square pixels (default); smooth: filtered")
        ->check(CLI::IsMember({"sharp", "smooth"}))->type_name("MODE");
    app.add_flag("--pause-on-focus-loss", o.pauseOnFocusLoss,
                 "pause while the window does not have the keyboard (default: false)");
    app.add_option("--sb-port", raw.sbPort, "the Sound Blaster's base port, hexadecimal: 210, 220 (default) ... 260")->type_name("HEX");
    app.add_option("--sb-irq", raw.sbIrq, "the Sound Blaster's interrupt: 2, 3, 5 or 7 (default)")->type_name("N");

    app.add_flag("--headless", o.headless, "no window and no audio device; a virtual clock")->configurable(false);
    app.add_flag("--realtime", o.realtime, "headless, but on the real clock")->configurable(false);
    app.add_option("--keys", raw.keys, "headless: keys to type, e.g. '<space> <right*10> <esc> y'")
        ->configurable(false)->type_name("SCRIPT");
    app.add_option("--keys-file", raw.keysFile, "headless: read the key script from FILE")->configurable(false)->type_name("FILE");
    app.add_option("--trace", o.trace, "headless: one line per observable event ('-' = stdout)")->configurable(false)->type_name("FILE");
    app.add_option("--state", o.state, "headless: every GameState field at the end of the run")->configurable(false)->type_name("FILE");
    app.add_option("--screenshot", o.screenshot, "headless: the last presented frame as PNG")->configurable(false)->type_name("FILE");
    app.add_option("--audio-out", o.audioOut, "headless: all sound as a WAV file")->configurable(false)->type_name("FILE");
    app.add_option("--record", o.record, "write a recording of the game to FILE as it is played")
        ->configurable(false)->type_name("FILE");
    app.add_option("--replay", o.replay,
                   "window: play the recording FILE, then hand over the keys (headless: --keys-file FILE)")
        ->configurable(false)->type_name("FILE");
}

// Whether any of these arguments stands on the command line (before it is parsed, so that the
// config file to read can be chosen).
bool anyOf(int argc, char** argv, std::initializer_list<std::string_view> names) {
    for (int i = 1; i < argc; ++i)
        for (std::string_view name : names)
            if (argv[i] == name) return true;
    return false;
}

bool check(const CLI::App& app, const RawValues& raw, bool dataOnCommandLine, Options& o, std::string& error) {
    auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    if (given("--keys")) o.keys = raw.keys;
    if (given("--keys-file")) o.keysFile = raw.keysFile;
    // The data folder named on the command line is tried alone; the config file's is one place
    // among those looked at.
    if (!raw.data.empty()) (dataOnCommandLine ? o.dataDir : o.configuredDataDir) = raw.data;
    if (!raw.driveC.empty()) o.driveC = raw.driveC;
    if (given("--seed")) {
        uint32_t s = 0;
        if (!parseNumber(raw.seed, s)) {
            error = "--seed needs a whole number from 0 to 4294967295, not '" + raw.seed + "'";
            return false;
        }
        o.seed = s;
    }
    // The card's jumpers offer 210h to 260h in steps of 10h and these four interrupts; the game
    // searches only those, so any other setting is a card that is never found.
    uint16_t port = 0;
    if (!parseNumber(raw.sbPort, port, 16) || port < 0x210 || port > 0x260 || port % 0x10 != 0) {
        error = "--sb-port needs a hexadecimal port 210, 220, 230, 240, 250 or 260, not '" + raw.sbPort + "'";
        return false;
    }
    o.sbPort = port;
    int irq = 0;
    if (!parseNumber(raw.sbIrq, irq) || (irq != 2 && irq != 3 && irq != 5 && irq != 7)) {
        error = "--sb-irq needs the interrupt 2, 3, 5 or 7, not '" + raw.sbIrq + "'";
        return false;
    }
    o.sbIrq = irq;
    if (!raw.volume.empty()) {
        int v = 0;
        if (!parseNumber(raw.volume, v) || v < 0 || v > 100) {
            error = "--volume needs a whole number from 0 to 100, not '" + raw.volume + "'";
            return false;
        }
        o.volume = v;
    }
    o.integerScaling = raw.scaling == "integer";
    o.smooth = raw.filter == "smooth";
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

}  // namespace

std::string helpText() {
    Options o;
    RawValues raw;
    CLI::App app{"A space adventure for the 640x480 VGA screen.", "space4"};
    define(app, o, raw);
    app.set_config("--config", "", "read the settings from this file (the window's default: " +
                                       defaultConfigFile().string() + "; headless runs read none)")
        ->type_name("FILE");
    return app.help();
}

namespace {

// Why a file that was to be read could not be: its error, as the system words it.
std::string unreadableBecause(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::generic_category().message(ENOENT);
    if (fs::is_directory(file, ec)) return std::generic_category().message(EISDIR);
    return std::generic_category().message(EACCES);
}

// CLI11 says "INI was not able to parse NAME" for a line of the file that names no setting,
// "NAME.++" for a section; this says it in the player's terms.
std::string settingNotKnown(const std::string& message, const fs::path& file) {
    const std::string prefix = "INI was not able to parse ";
    if (!message.starts_with(prefix)) return message + " (" + file.string() + ")";
    const std::string name = message.substr(prefix.size());
    const std::string section = ".++";
    const std::string what = name.ends_with(section)
                                 ? "unknown section [" + name.substr(0, name.size() - section.size()) + "]"
                                 : "unknown setting '" + name + "'";
    return what + " in " + file.string();
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    RawValues raw;
    CLI::App app{"space4", "space4"};
    define(app, o, raw);
    const bool headless = anyOf(argc, argv, {"--headless", "--realtime"});
    const fs::path userFile = headless ? fs::path() : defaultConfigFile();
    // Asking for the help or the version leaves the player's folders alone.
    if (!userFile.empty() && !anyOf(argc, argv, {"-h", "--help", "--version"})) {
        std::error_code ec;
        if (!fs::exists(userFile, ec)) {
            std::string why;
            if (!writeDefaultConfig(userFile, &why))
                std::fprintf(stderr, "space4: cannot make the config file %s: %s\n", utf8Of(userFile).c_str(), why.c_str());
        }
    }
    CLI::Option* config = app.set_config("--config", userFile.string(), "the settings file");
    app.allow_config_extras(CLI::config_extras_mode::error);
    // A bad value may stand in the file rather than on the command line: say which file.
    auto fromFile = [&](std::string message) {
        if (!o.configFile.empty()) message += " (on the command line or in " + o.configFile.string() + ")";
        return message;
    };
    if (config->count() == 0 && !userFile.empty() && fs::exists(userFile)) o.configFile = userFile;
    try {
        app.parse(argc, argv);
    } catch (const CLI::FileError&) {
        // Only the config file is opened while parsing.
        const fs::path file = config->count() > 0 ? fs::path(config->as<std::string>()) : userFile;
        error = "cannot read the config file " + file.string() + ": " + unreadableBecause(file);
        return false;
    } catch (const CLI::ConfigError& e) {
        if (config->count() > 0) o.configFile = config->as<std::string>();
        error = settingNotKnown(e.what(), o.configFile);
        return false;
    } catch (const CLI::ParseError& e) {
        if (config->count() > 0) o.configFile = config->as<std::string>();
        error = fromFile(*e.what() ? e.what() : e.get_name());
        return false;
    }
    if (config->count() > 0) o.configFile = config->as<std::string>();
    bool dataOnCommandLine = false;
    for (int i = 1; i < argc; ++i)
        dataOnCommandLine |= std::string_view(argv[i]) == "--data" || std::string_view(argv[i]).starts_with("--data=");
    if (check(app, raw, dataOnCommandLine, o, error)) return true;
    error = fromFile(error);
    return false;
}

fs::path defaultConfigFile() {
#ifdef _WIN32
    const fs::path roaming = win::knownFolder(win::KnownFolder::RoamingAppData);
    return roaming.empty() ? fs::path() : roaming / "space4" / "space4.ini";
#endif
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "space4" / "space4.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "space4" / "space4.ini";
    return {};
}

bool writeDefaultConfig(const fs::path& path, std::string* error) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        if (error) *error = std::generic_category().message(errno);
        return false;
    }
    out << "; space4 settings. Every setting here is also an option of the same name\n"
           "; (space4 --volume 80); an option given on the command line wins over this file.\n"
           "\n"
           "; Loudness, 0 (silent) to 100: at 100 the loudest tune and the explosion come close\n"
           "; to full scale without clipping.\n"
           "volume = 100\n"
           "\n"
           "; integer: the picture in whole steps of 640x480; fit: the largest 4:3 picture.\n"
           "scaling = integer\n"
           "\n"
           "; sharp: square pixels; smooth: filtered when scaled.\n"
           "filter = sharp\n"
           "\n"
           "; Start in fullscreen (Alt+Enter or F11 toggle it while playing).\n"
           "fullscreen = false\n"
           "\n"
           "; Pause while the window does not have the keyboard. The Pause key pauses at any time.\n"
           "pause-on-focus-loss = false\n"
           "\n"
           "; The Sound Blaster's base port (hexadecimal: 210, 220 ... 260) and interrupt (2, 3, 5, 7).\n"
           "sb-port = 220\n"
           "sb-irq = 7\n"
           "\n"
           "; The folder of the game's data files; empty: the one beside the program.\n"
           "; data = /usr/share/space4\n";
    out.close();
    if (!out) {
        if (error) *error = "write failed";
        return false;
    }
    return true;
}

fs::path defaultDriveC() {
#ifdef _WIN32
    if (const fs::path local = win::knownFolder(win::KnownFolder::LocalAppData); !local.empty())
        return local / "space4" / "drive_c";
#endif
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "space4" / "drive_c";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "space4" / "drive_c";
    return fs::current_path() / "drive_c";
}

}  // namespace platform
