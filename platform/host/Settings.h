#pragma once
// Every setting and option of space4, defined once: its name, what it takes, its default, one line
// of help, whether the config file may hold it and where the manual lists it. The command line,
// the config file, the default config file, --help, the manual's options and the README's tables
// are all made from settingTable().
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct Options;

enum class SettingKind {
    Flag,    // on the command line alone it means true; the config file says true or false
    Number,  // a whole number in [low, high], in `base`, a multiple of `step` from low
    Choice,  // one word of `choices`
    Folder,  // a folder's name, never empty
    File,    // a file's name, never empty
    Text,    // any text, empty included
};

// The parts of the manual's option list, in the order the manual shows them.
enum class ManualSection { Game, Window, SoundCard, Headless, Recording, Information };

// Where a value came from; the config file's values stand below the command line's.
enum class Origin { Default, ConfigFile, CommandLine };

struct SettingValue {
    bool flag = false;
    int64_t number = 0;
    size_t choice = 0;  // the index of the word in the row's choices
    std::string text;
};

struct Setting {
    std::string_view name{};  // the config file's key, and the option with "--" before it
    SettingKind kind{};
    std::string_view valueName{};  // the value in --help and the manual ("DIR", "0..100"); "" for flags
    std::string_view help{};       // one line, for --help and the config file
    ManualSection section{};
    bool inConfigFile = false;
    bool mustExist = false;           // a folder the config file names must be there
    std::string_view defaultText{};   // as the config file writes it; "": none, or said by the help
    std::string_view choices{};       // Choice: the words, one blank between them
    int64_t low = 0, high = 0;        // Number
    int base = 10, step = 1;          // Number
    std::string_view needs{};         // what a bad value is told it needs; "": said from the kind
    std::string_view shortName{};     // a one-letter alias ("h"), or ""
    std::string_view more{};          // the manual's longer paragraph, or ""
    std::string_view values{};        // the README's values column, where the kind says too little
    std::string_view shownDefault{};  // the default in words, where defaultText is ""
    void (*store)(Options&, const SettingValue&, Origin) = nullptr;
};

std::span<const Setting> settingTable();
const Setting* findSetting(std::string_view name);

// The value of text for the row, or nothing with why in *error ("--volume needs ..., not '300'"
// on the command line, "volume needs ..." from the file).
std::optional<SettingValue> parseSetting(const Setting& row, std::string_view text, Origin origin,
                                         std::string* error);

// What a value of the row must be, in words ("a whole number from 0 to 100").
std::string settingNeeds(const Setting& row);

}  // namespace platform
