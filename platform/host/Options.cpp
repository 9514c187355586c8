/*
 * Builds the Options of a run in layers: the table's defaults, then the config file, then the
 * command line, each stored over the one before. parseOptions() drives this and stops at the first
 * error with a message; every value passes through parseSetting() and then store(), which also
 * notes which settings were given. The same table of settings yields the help text and the default
 * config file. The last functions find the player's folders from the environment or the system.
 */
#include "platform/host/Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/host/ConfigFile.h"
#include "platform/host/FileNames.h"
#include "platform/host/Settings.h"
#include "platform/kits/Report.h"
#ifdef _WIN32
#include "platform/host/win/KnownFolders.h"
#endif

namespace platform {

namespace fs = std::filesystem;

bool Options::isGiven(std::string_view name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
}

namespace {

// One value of the command line: the option's row and its text.
struct Argument {
    const Setting* row;
    std::string text;
};

// Finds the row for "--name" or for a dash and a single character. Anything else, a bare "-"
// included, gives null, which readCommandLine() reports as an error.
const Setting* optionNamed(std::string_view word) {
    if (word.starts_with("--")) return findSetting(word.substr(2));
    if (word.size() == 2 && word[0] == '-')
        for (const Setting& row : settingTable())
            if (row.shortName == word.substr(1)) return &row;
    return nullptr;
}

// Splits the command line into options and their values, before any is parsed: --name VALUE,
// --name=VALUE, and a flag alone (--name, meaning true).
bool readCommandLine(int argc, char** argv, std::vector<Argument>& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Only a word with two dashes is split at '='. For other words equals is npos, so
        // substr(0, equals) keeps the whole word.
        const size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
        const Setting* row = optionNamed(word.substr(0, equals));
        if (!row) {
            error = word.starts_with('-') ? "unknown option " + std::string(word.substr(0, equals))
                                          : "'" + std::string(word) + "' is not an option";
            error += " (space4 --help lists them)";
            return false;
        }
        // "--volume=80" gives the text 80, and "--volume=" an empty text that is left to
        // parseSetting() to judge. Without '=', the next word is taken as the value whatever it
        // looks like, even if it starts with dashes.
        Argument argument{row, {}};
        if (equals != std::string_view::npos) argument.text = word.substr(equals + 1);
        else if (row->kind == SettingKind::Flag) argument.text = "true";
        else if (i + 1 < argc) argument.text = argv[++i];
        else {
            error = "--" + std::string(row->name) + " needs " + settingNeeds(*row) + "; none was given";
            return false;
        }
        // Rows are compared by address, so the short and the long name of an option count as the
        // same one. A flag may be repeated.
        if (row->kind != SettingKind::Flag &&
            std::any_of(out.begin(), out.end(), [row](const Argument& a) { return a.row == row; })) {
            error = "--" + std::string(row->name) + " is given twice";
            return false;
        }
        out.push_back(std::move(argument));
    }
    return true;
}

// Defaults are stored but not noted as given, so isGiven() tells a player's choice from a default
// even when the values are equal. A setting found in both the file and the command line is noted
// once.
void store(Options& o, const Setting& row, const SettingValue& value, Origin from) {
    if (row.store) row.store(o, value, from);
    if (from != Origin::Default && !o.isGiven(row.name)) o.given.push_back(row.name);
}

// The settings of a config file, each checked against its row: known, allowed in the file, set
// once, a value it takes.
bool applyConfigFile(const fs::path& file, Options& o, std::string& error) {
    // Settings are stored line by line, so after a refusal o already holds those of the lines
    // before the bad one.
    std::vector<ConfigLine> lines;
    if (!readConfigFile(file, lines, &error)) return false;
    o.configFile = file;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ConfigLine& line = lines[i];
        auto refuse = [&](const std::string& what) {
            error = configLineError(file, line.line, what);
            return false;
        };
        const Setting* row = findSetting(line.name);
        if (!row) return refuse("unknown setting '" + line.name + "'");
        if (!row->inConfigFile) return refuse(line.name + " is an option of the command line only");
        for (size_t j = 0; j < i; ++j)
            if (lines[j].name == line.name)
                return refuse(line.name + " is set a second time (first on line " +
                              std::to_string(lines[j].line) + ")");
        std::string why;
        const auto value = parseSetting(*row, line.value, Origin::ConfigFile, &why);
        if (!value) return refuse(why);
        // With the error code a failed lookup does not throw; it counts as not being a folder.
        std::error_code ec;
        if (row->mustExist && !fs::is_directory(value->text, ec))
            return refuse(line.name + ": " + value->text + " is not a folder");
        store(o, *row, *value, Origin::ConfigFile);
    }
    return true;
}

// Makes the player's config file with the defaults the first time the window runs.
void makeDefaultConfig(const fs::path& file) {
    std::error_code ec;
    // exists() follows links and is false for one whose target is missing. The second test keeps
    // such a link from being written through.
    if (fs::exists(file, ec) || fs::is_symlink(file, ec)) return;
    std::string why;
    // A failure here is only reported: the run goes on without the file.
    if (!writeDefaultConfig(file, &why))
        reportToPlayer("cannot make the config file " + utf8Of(file) + ": " + why);
}

// Combinations of options that cannot be.
bool checkTogether(Options& o, std::string& error) {
    // Must come before the --replay test, so that --realtime with --replay is refused as well.
    if (o.realtime) o.headless = true;
    if (o.headless && !o.replay.empty()) {
        error = "--replay plays in the window; headless, give the recording with --keys-file";
        return false;
    }
    if (o.keys && o.keysFile) {
        error = "--keys and --keys-file cannot be given together";
        return false;
    }
    if (o.trace == "-" && o.record == "-") {
        error = "--trace - and --record - cannot both write to standard output";
        return false;
    }
    return true;
}

}  // namespace

// A row without a default text leaves its field as the struct initialises it.
Options defaultOptions() {
    Options o;
    for (const Setting& row : settingTable()) {
        if (row.defaultText.empty()) continue;
        if (const auto value = parseSetting(row, row.defaultText, Origin::Default, nullptr))
            store(o, row, *value, Origin::Default);
    }
    return o;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    o = defaultOptions();
    std::vector<Argument> arguments;
    if (!readCommandLine(argc, argv, arguments, error)) return false;
    // The values of the command line are checked first, so that a bad one is told as given there.
    std::vector<std::pair<const Setting*, SettingValue>> values;
    for (const Argument& a : arguments) {
        auto value = parseSetting(*a.row, a.text, Origin::CommandLine, &error);
        if (!value) return false;
        values.emplace_back(a.row, std::move(*value));
    }
    fs::path file;
    for (const Argument& a : arguments)
        if (a.row->name == "config") file = pathFromUtf8(a.text);
    // A flag counts only if its parsed value is true; being named on the command line is not
    // enough.
    auto set = [&values](std::string_view flag) {
        return std::any_of(values.begin(), values.end(),
                           [flag](const auto& v) { return v.first->name == flag && v.second.flag; });
    };
    // Headless runs read the player's file only when told; asking for the help or the version
    // leaves the player's folders alone.
    const bool headless = set("headless") || set("realtime");
    const bool onlyAsking = set("help") || set("version");
    if (file.empty() && !headless && !onlyAsking) {
        const fs::path userFile = defaultConfigFile();
        if (!userFile.empty()) {
            makeDefaultConfig(userFile);
            // Looked up again because making the file may have failed, in which case file stays
            // empty and the defaults stand. A link with a missing target is still chosen, so that
            // it reaches applyConfigFile() instead of being passed over.
            std::error_code ec;
            if (fs::exists(userFile, ec) || fs::is_symlink(userFile, ec)) file = userFile;
        }
    }
    // With --help or --version even a file named by --config is not read, so a mistake in it
    // cannot get in the way of the answer.
    if (!file.empty() && !onlyAsking && !applyConfigFile(file, o, error)) return false;
    // Stored after the file's settings, which is what makes the command line win.
    for (const auto& [row, value] : values) store(o, *row, value, Origin::CommandLine);
    return checkTogether(o, error);
}

namespace {

// text cut into lines of at most width characters at blanks.
std::vector<std::string> wrapped(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // The 1 is the blank before the word. At width 7, "one two three" becomes "one two" (3 + 1
        // + 3 = 7) and "three". A word longer than the width is not cut; it gets a line to itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::string helpText() {
    // The help starts after 26 columns, which leaves 74 for its text.
    constexpr size_t kLeft = 26, kWidth = 100;
    std::string out = "space4 [options]\n";
    for (const Setting& row : settingTable()) {
        std::string left = "  ";
        if (!row.shortName.empty()) left += "-" + std::string(row.shortName) + ", ";
        left += "--" + std::string(row.name);
        if (!row.valueName.empty()) left += " " + std::string(row.valueName);
        std::string help(row.help);
        if (!row.defaultText.empty() && row.kind != SettingKind::Flag)
            help += " (default " + std::string(row.defaultText) + ")";
        const auto lines = wrapped(help, kWidth - kLeft);
        // At least one blank must part the option from its help: 25 characters still fit with one
        // blank, while 26 push the help to the next line. The test also keeps kLeft - left.size()
        // from going below zero, which would wrap round to a huge count.
        left +=
            left.size() + 1 > kLeft ? "\n" + std::string(kLeft, ' ') : std::string(kLeft - left.size(), ' ');
        for (size_t i = 0; i < lines.size(); ++i)
            out += (i == 0 ? left : std::string(kLeft, ' ')) + lines[i] + "\n";
    }
    return out;
}

std::string defaultConfigText() {
    std::string out =
        "; space4 settings. Every setting here is also an option of the same name\n"
        "; (space4 --volume 80); an option given on the command line wins over this file.\n"
        "; A line that starts with ';' or '#' is a comment, and so is the rest of a line from a\n"
        "; ';' or '#' after a blank.\n";
    for (const Setting& row : settingTable()) {
        if (!row.inConfigFile) continue;
        out += "\n";
        for (const auto& line : wrapped(row.help, 96)) out += "; " + line + "\n";
        // A setting without a default is shown as an example, left to the player to fill in.
        if (row.defaultText.empty())
            out += "; " + std::string(row.name) + " = " + std::string(row.valueName) + "\n";
        else out += std::string(row.name) + " = " + std::string(row.defaultText) + "\n";
    }
    return out;
}

// An unset, empty or relative XDG_CONFIG_HOME is passed over for HOME. With neither usable the
// path is empty, and parseOptions() then reads no player's file.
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
    // The result is not looked at: if the folder could not be made, opening the file fails just
    // below and that is reported.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        if (error) *error = std::generic_category().message(errno);
        return false;
    }
    out << defaultConfigText();
    // Closing sends out what is still buffered, so a write that fails only then is caught by the
    // test that follows.
    out.close();
    if (!out) {
        if (error) *error = "write failed";
        return false;
    }
    return true;
}

// Unlike defaultConfigFile(), this does not give up with an empty path: the last resort is a
// folder under the current one.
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
