/*
 * Holds the table of settings and the code that checks a text against a row of it. A text goes
 * through parseSetting to parseValue, which tests it by the row's kind, and comes back as a
 * SettingValue for the row's store to put into the Options. The stores check nothing themselves:
 * they cast and index relying on those tests, so a value must come from parsing with the same row.
 * A choice travels as the position of its word, so a row's words and the store reading that
 * position must change together. The table is constant and the functions keep no state between
 * calls.
 */
#include "platform/host/Settings.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/host/FileNames.h"
#include "platform/host/Options.h"
#include "platform/host/ShownText.h"

namespace platform {

namespace {

using K = SettingKind;
using S = ManualSection;

// The rows, in the order --help and the manual list them. A row's store puts its parsed value
// into the options; a row without one is read by the parser itself (--config).
constexpr std::array kSettingTable = {
    // The game and its files.
    Setting{.name = "data",
            .kind = K::Folder,
            .valueName = "DIR",
            .help = "folder of the game's data files (default: beside the program)",
            .section = S::Game,
            .inConfigFile = true,
            .mustExist = true,
            .more = "Without it the game looks, in this order, in the folder named in the config file, in "
                    "data/ beside the program, in ../share/space4 from the program's folder, and in space4/ "
                    "below each folder of $XDG_DATA_DIRS. A folder named in the config file must exist.",
            .shownDefault = "beside the program",
            .store =
                [](Options& o, const SettingValue& v, Origin from) {
                    // The folder named on the command line is tried alone; the config file's is one
                    // place among those looked at.
                    (from == Origin::CommandLine ? o.dataDir : o.configuredDataDir) = pathFromUtf8(v.text);
                }},
    Setting{.name = "drive-c",
            .kind = K::Folder,
            .valueName = "DIR",
            .help = "folder that stands for drive C:, where the saved game lives (default: "
                    "$XDG_DATA_HOME/space4/drive_c or ~/.local/share/space4/drive_c)",
            .section = S::Game,
            .inConfigFile = true,
            .shownDefault = "`$XDG_DATA_HOME/space4/drive_c`",
            .store = [](Options& o, const SettingValue& v, Origin) { o.driveC = pathFromUtf8(v.text); }},
    Setting{
        .name = "config",
        .kind = K::File,
        .valueName = "FILE",
        .help = "read the settings from FILE (the window's own: ~/.config/space4/space4.ini; headless: none)",
        .section = S::Game,
        .more = "The window reads $XDG_CONFIG_HOME/space4/space4.ini (or ~/.config/space4/space4.ini) "
                "and writes it, every setting at its default, the first time it runs. An option given on "
                "the command line wins over the file. Headless runs read no config file unless this "
                "option names one."},
    Setting{.name = "nosound",
            .kind = K::Flag,
            .help = "a machine without a sound card",
            .section = S::Game,
            .store = [](Options& o, const SettingValue& v, Origin) { o.nosound = v.flag; }},
    Setting{.name = "seed",
            .kind = K::Number,
            .valueName = "N",
            .help = "seed the random generator with N at each new game (decimal, 0..4294967295)",
            .section = S::Game,
            .low = 0,
            .high = 4294967295,
            .more = "Without it each new game is seeded from the time of day.",
            .store = [](Options& o, const SettingValue& v, Origin) { o.seed = uint32_t(v.number); }},
    // The narrator, for playing without the screen (the window and the page).
    Setting{.name = "speech",
            .kind = K::Choice,
            .valueName = "off|on",
            .help = "on: a narrator speaks every line the game writes (Ctrl+R again, Ctrl+S the status, "
                    "Ctrl silence)",
            .section = S::Game,
            .inConfigFile = true,
            .defaultText = "off",
            .choices = "off on",
            .more = "The window speaks through speech-dispatcher, opened when the game starts: without it "
                    "one line says why and the game plays on silent. See PLAYING WITHOUT THE SCREEN.",
            .store = [](Options& o, const SettingValue& v, Origin) { o.speech = v.choice == 1; }},
    Setting{.name = "speech-rate",
            .kind = K::Number,
            .valueName = "-100..100",
            .help = "the narrator's pace, from -100 (slowest) to 100 (fastest); 0 is the voice's own",
            .section = S::Game,
            .inConfigFile = true,
            .defaultText = "0",
            .low = -100,
            .high = 100,
            .store = [](Options& o, const SettingValue& v, Origin) { o.speechRate = int(v.number); }},

    // The window.
    Setting{.name = "fullscreen",
            .kind = K::Flag,
            .help = "start in fullscreen (Alt+Enter or F11 toggle it)",
            .section = S::Window,
            .inConfigFile = true,
            .defaultText = "false",
            .store = [](Options& o, const SettingValue& v, Origin) { o.fullscreen = v.flag; }},
    Setting{.name = "volume",
            .kind = K::Number,
            .valueName = "0..100",
            .help = "loudness: at 100 the loudest sound comes just below full scale, unclipped",
            .section = S::Window,
            .inConfigFile = true,
            .defaultText = "100",
            .low = 0,
            .high = 100,
            .more = "Headless, --audio-out stays at the mixer's own level unless a volume is given.",
            .store = [](Options& o, const SettingValue& v, Origin) { o.volume = int(v.number); }},
    Setting{.name = "scaling",
            .kind = K::Choice,
            .valueName = "MODE",
            .help = "integer: whole steps of 640x480; fit: the largest 4:3 picture",
            .section = S::Window,
            .inConfigFile = true,
            .defaultText = "integer",
            .choices = "integer fit",
            .store = [](Options& o, const SettingValue& v, Origin) { o.integerScaling = v.choice == 0; }},
    Setting{.name = "filter",
            .kind = K::Choice,
            .valueName = "MODE",
            .help = "sharp: square pixels; smooth: filtered when scaled",
            .section = S::Window,
            .inConfigFile = true,
            .defaultText = "sharp",
            .choices = "sharp smooth",
            .store = [](Options& o, const SettingValue& v, Origin) { o.smooth = v.choice == 1; }},
    Setting{.name = "pause-on-focus-loss",
            .kind = K::Flag,
            .help = "pause while the window does not have the keyboard (Pause pauses at any time)",
            .section = S::Window,
            .inConfigFile = true,
            .defaultText = "false",
            .store = [](Options& o, const SettingValue& v, Origin) { o.pauseOnFocusLoss = v.flag; }},
    Setting{.name = "key-repeat",
            .kind = K::Choice,
            .valueName = "MODE",
            .help = "how a held key repeats: dos as the PC keyboard did (500 ms, then 10.9 a second), "
                    "steady: a repeat only while the buffer is empty, desktop: the desktop's own",
            .section = S::Window,
            .inConfigFile = true,
            .defaultText = "dos",
            .choices = "dos steady desktop",
            .store =
                [](Options& o, const SettingValue& v, Origin) {
                    // Follows the order of the row's choices, "dos steady desktop": the text
                    // "steady" is word 1, and kinds[1] is KeyRepeat::Steady. A word added, dropped
                    // or moved there needs the same change here.
                    constexpr KeyRepeat kinds[] = {KeyRepeat::Dos, KeyRepeat::Steady, KeyRepeat::Desktop};
                    // The index stays within 0 to 2 because parseValue gives a choice only for a
                    // word it found in the row.
                    o.keyRepeat = kinds[v.choice];
                }},

    // The emulated card. Its jumpers offer 210h to 260h in steps of 10h and these four
    // interrupts; the game searches only those, so any other setting is a card never found.
    Setting{.name = "sb-port",
            .kind = K::Number,
            .valueName = "HEX",
            .help = "the Sound Blaster's base port, hexadecimal: 210, 220, 230, 240, 250 or 260",
            .section = S::SoundCard,
            .inConfigFile = true,
            .defaultText = "220",
            .low = 0x210,
            .high = 0x260,
            .base = 16,
            .step = 0x10,
            .needs = "a hexadecimal port 210, 220, 230, 240, 250 or 260",
            .values = "210..260 (hex, steps of 10)",
            .store = [](Options& o, const SettingValue& v, Origin) { o.sbPort = uint16_t(v.number); }},
    Setting{.name = "sb-irq",
            .kind = K::Choice,
            .valueName = "N",
            .help = "the Sound Blaster's interrupt: 2, 3, 5 or 7",
            .section = S::SoundCard,
            .inConfigFile = true,
            .defaultText = "7",
            .choices = "2 3 5 7",
            .needs = "the interrupt 2, 3, 5 or 7",
            .store =
                [](Options& o, const SettingValue& v, Origin) {
                    // The numbers again, in the order of the row's words, since v.choice is a
                    // position and not the interrupt itself: "5" is word 2, and irqs[2] is 5.
                    constexpr int irqs[] = {2, 3, 5, 7};
                    o.sbIrq = irqs[v.choice];
                }},

    // Headless runs, for tests and tools.
    Setting{.name = "headless",
            .kind = K::Flag,
            .help = "no window and no audio device; a virtual clock",
            .section = S::Headless,
            .more = "The game runs as fast as the machine allows. For tests and tools.",
            .store = [](Options& o, const SettingValue& v, Origin) { o.headless = v.flag; }},
    Setting{.name = "realtime",
            .kind = K::Flag,
            .help = "headless, but on the real clock",
            .section = S::Headless,
            .store = [](Options& o, const SettingValue& v, Origin) { o.realtime = v.flag; }},
    Setting{.name = "keys",
            .kind = K::Text,
            .valueName = "SCRIPT",
            .help = "headless: keys to type, e.g. '<space> <right*10> <esc> y'",
            .section = S::Headless,
            .more = "A script is tokens separated by blanks: a single character types itself, <name> a named "
                    "key (left, right, up, down, esc, space, enter, backspace, tab, lt for <, f1 to f10), "
                    "<name*N> the key N times, and <wait N> lets N retraces of 1/60 s pass first. The run "
                    "ends when the script is used up.",
            .store = [](Options& o, const SettingValue& v, Origin) { o.keys = v.text; }},
    Setting{.name = "keys-file",
            .kind = K::File,
            .valueName = "FILE",
            .help = "headless: read the key script from FILE (at most 16 MiB)",
            .section = S::Headless,
            .store = [](Options& o, const SettingValue& v, Origin) { o.keysFile = v.text; }},
    Setting{.name = "trace",
            .kind = K::File,
            .valueName = "FILE",
            .help = "headless: one line per observable event ('-' = standard output)",
            .section = S::Headless,
            .store = [](Options& o, const SettingValue& v, Origin) { o.trace = v.text; }},
    Setting{.name = "state",
            .kind = K::File,
            .valueName = "FILE",
            .help = "headless: every GameState field at the end of the run",
            .section = S::Headless,
            .store = [](Options& o, const SettingValue& v, Origin) { o.state = v.text; }},
    Setting{.name = "screenshot",
            .kind = K::File,
            .valueName = "FILE",
            .help = "headless: the last presented frame as PNG",
            .section = S::Headless,
            .store = [](Options& o, const SettingValue& v, Origin) { o.screenshot = v.text; }},
    Setting{.name = "audio-out",
            .kind = K::File,
            .valueName = "FILE",
            .help = "headless: all sound as a WAV file (with --nosound: the run's silence)",
            .section = S::Headless,
            .store = [](Options& o, const SettingValue& v, Origin) { o.audioOut = v.text; }},

    Setting{.name = "speech-out",
            .kind = K::File,
            .valueName = "FILE",
            .help = "headless: what the narrator says, one utterance a line after its machine time",
            .section = S::Headless,
            .more = "[stopped] marks where speech still going was cut short.",
            .store = [](Options& o, const SettingValue& v, Origin) { o.speechOut = v.text; }},

    // Recordings.
    Setting{.name = "record",
            .kind = K::File,
            .valueName = "FILE",
            .help = "write a recording of the game to FILE as it is played (window or headless; '-' = "
                    "standard output)",
            .section = S::Recording,
            .store = [](Options& o, const SettingValue& v, Origin) { o.record = v.text; }},
    Setting{.name = "replay",
            .kind = K::File,
            .valueName = "FILE",
            .help = "window: play the recording FILE, then hand over the keys (headless: --keys-file FILE)",
            .section = S::Recording,
            .store = [](Options& o, const SettingValue& v, Origin) { o.replay = v.text; }},

    Setting{.name = "help",
            .kind = K::Flag,
            .help = "this text, and end",
            .section = S::Information,
            .shortName = "h",
            .store = [](Options& o, const SettingValue& v, Origin) { o.help = v.flag; }},
    Setting{.name = "version",
            .kind = K::Flag,
            .help = "the version, and end",
            .section = S::Information,
            .store = [](Options& o, const SettingValue& v, Origin) { o.version = v.flag; }},
};

// Reads the whole of s as one number in the given base; text left over makes it fail. In base 16
// "220" gives 544, while "0x220" fails because from_chars takes no prefix and stops at the x. A
// plus sign, a leading blank, an empty text and a number too large for T fail too. After a failure
// out may still have changed ("12x" leaves 12 in it), so use it only when the result is true.
template <class T>
bool parseWhole(std::string_view s, T& out, int base) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [end, ec] = std::from_chars(b, e, out, base);
    return ec == std::errc() && end == e && b != e;
}

// The words of a choice row.
template <class F>
void forEachWord(std::string_view words, F&& f) {
    // Words are parted by exactly one blank: two in a row would yield an empty word and move the
    // positions of those after it, which the stores count on. The pieces passed to f are views
    // into the row's text, not copies. There is no way to stop early, so f sees each word even
    // after a caller has found its own.
    while (!words.empty()) {
        const size_t blank = words.find(' ');
        // Without a blank left, find gives npos and substr takes all the rest, which is the last
        // word.
        f(words.substr(0, blank));
        // The last word must empty the view here, or the loop would not end: npos + 1 wraps to 0
        // and would start the same word again.
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
}

// "a, b or c"
std::string listed(std::string_view words) {
    std::string out;
    size_t count = 0, at = 0;
    // The words are counted first because the joiner before a word depends on whether it is the
    // last.
    forEachWord(words, [&](std::string_view) { ++count; });
    forEachWord(words, [&](std::string_view word) {
        // For "2 3 5 7" count is 4: before "3" at is 1, so a comma; before "7" at is 3 and 3 + 1
        // is 4, so " or ", giving "2, 3, 5 or 7". Two words get only the " or ", and a single word
        // gets no joiner.
        if (at > 0) out += at + 1 == count ? " or " : ", ";
        out += word;
        ++at;
    });
    return out;
}

// What a config file's flag may say, as other programs' files say it.
std::optional<bool> flagWord(std::string_view text) {
    std::string lower(text);
    // The cast matters: std::tolower is undefined for negative values, which a char outside ASCII
    // can have where char is signed.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* yes : {"true", "yes", "on", "1"})
        if (lower == yes) return true;
    for (const char* no : {"false", "no", "off", "0"})
        if (lower == no) return false;
    // Any other word, the empty text included, is refused and not taken as false, so a misspelt
    // flag gets reported.
    return std::nullopt;
}

// Fills only the field of the SettingValue that belongs to the row's kind; the others keep their
// defaults, so a store must read the field of its own row's kind. A refusal carries no reason:
// parseSetting words it from the row. The bounds tested here are also what makes the narrowing
// casts in the stores lossless, such as seed's 4294967295 into 32 bits.
std::optional<SettingValue> parseValue(const Setting& row, std::string_view text) {
    SettingValue value;
    switch (row.kind) {
    case K::Flag: {
        const auto flag = flagWord(text);
        if (!flag) return std::nullopt;
        value.flag = *flag;
        return value;
    }
    case K::Number:
        // The parse comes first, so the bounds are tested only on a number really read. Steps
        // count from low, not from zero: for sb-port "230" is 0x20 above 0x210 and passes, while
        // "235" is 0x25 above it, leaves 5 and is refused. A row's step must not be 0, as it
        // divides here.
        if (!parseWhole(text, value.number, row.base) || value.number < row.low || value.number > row.high ||
            (value.number - row.low) % row.step != 0)
            return std::nullopt;
        return value;
    case K::Choice: {
        // A flag of its own, because position 0 is a valid choice and cannot also mean "not
        // found".
        bool found = false;
        size_t index = 0;
        forEachWord(row.choices, [&](std::string_view word) {
            // The match is exact, case included, unlike the words of a flag: "Sharp" is refused
            // where "sharp" is taken. Should a row list a word twice, the first position counts.
            if (!found && word == text) {
                value.choice = index;
                found = true;
            }
            ++index;
        });
        if (!found) return std::nullopt;
        return value;
    }
    case K::Folder:
    case K::File:
        // Being non-empty is the only demand on a path here. Whether a folder exists is not looked
        // at, even for a row marked mustExist.
        if (text.empty()) return std::nullopt;
        value.text = text;
        return value;
    // Free text has no wrong value; even an empty one is accepted.
    case K::Text: value.text = text; return value;
    }
    // Reached only by a kind that has no case above; a new kind without its own case would have
    // all its values refused here.
    return std::nullopt;
}

}  // namespace

// A view of the constant table, with its rows in the order written; it stays valid for the whole
// run and nothing is copied.
std::span<const Setting> settingTable() { return kSettingTable; }

// Looks for the exact long name without its dashes, "sb-irq" and not "--sb-irq". Short names are
// not searched, so "h" finds nothing. The pointer leads into the constant table: it stays valid,
// the caller does not free it, and it is null for an unknown name.
const Setting* findSetting(std::string_view name) {
    for (const Setting& row : kSettingTable)
        if (row.name == name) return &row;
    return nullptr;
}

// Words what a row accepts, to follow "needs" in a message. A row's own wording wins, which
// sb-port depends on: the general sentence prints bounds in decimal and would ask for "a whole
// number from 528 to 608".
std::string settingNeeds(const Setting& row) {
    if (!row.needs.empty()) return std::string(row.needs);
    switch (row.kind) {
    case K::Flag: return "true or false";
    case K::Number:
        // Only the bounds are told, not the step or the base, so a row with either should bring
        // its own needs.
        return "a whole number from " + std::to_string(row.low) + " to " + std::to_string(row.high);
    case K::Choice: return listed(row.choices);
    case K::Folder: return "a folder";
    case K::File: return "a file name";
    case K::Text: return "a text";
    }
    return {};
}

// Checks a text for one row and words the refusal; it does not call the row's store, which is left
// to the caller. The origin changes only the message: "150" for volume gives "--volume needs a
// whole number from 0 to 100, not '150'" from the command line, and the same without the dashes
// otherwise.
std::optional<SettingValue> parseSetting(const Setting& row, std::string_view text, Origin origin,
                                         std::string* error) {
    auto value = parseValue(row, text);
    // error may be null when the caller wants no reason; on success it is left as it was.
    if (!value && error) {
        // An empty text gets words of its own, since a pair of empty quotes would be easy to
        // overlook.
        const std::string name = (origin == Origin::CommandLine ? "--" : "") + std::string(row.name);
        *error = name + " needs " + settingNeeds(row) +
                 (text.empty() ? std::string(", not an empty value") : ", not '" + shownText(text) + "'");
    }
    return value;
}

}  // namespace platform
