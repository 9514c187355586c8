/*
 * Turns a config file's text into a list of names, values and line numbers. readConfigFile loads
 * the file within a size bound and hands it to parseConfigText, which cuts off one line at a time,
 * strips its blanks and lets valueOf read what follows the '='. The first line that is no setting
 * ends the parse, so one message at most is given. Settings are appended to lines, which is never
 * cleared here: after a failure it still holds those read before the bad line.
 */
#include "platform/host/ConfigFile.h"

#include <optional>
#include <string_view>

#include "platform/host/BoundedFile.h"
#include "platform/host/ShownText.h"

namespace platform {

std::string configLineError(const std::filesystem::path& file, size_t line, const std::string& what) {
    return file.string() + ", line " + std::to_string(line) + ": " + what;
}

namespace {

constexpr std::string_view kBlanks = " \t";

// The result is a view into s, so the text behind it must outlive it. "  a b " has its first
// non-blank at 2 and its last at 4, which gives 4 - 2 + 1 = 3 characters, "a b".
std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool isComment(std::string_view s) { return s.starts_with(';') || s.starts_with('#'); }

// The value after '=': quoted, or up to a comment that follows a blank. Nothing on failure.
std::optional<std::string> valueOf(std::string_view rest) {
    rest = trimmed(rest);
    if (isComment(rest)) return std::string();  // `name = ; comment`: an empty value
    if (rest.starts_with('"')) {
        // There is no escape character: the next quote closes the value, and only blanks or a
        // comment may follow it.
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view after = trimmed(rest.substr(close + 1));
        if (!after.empty() && !isComment(after)) return std::nullopt;
        return std::string(rest.substr(1, close - 1));
    }
    // Starting at 1 keeps rest[i - 1] in range; a comment at index 0 was dealt with above. In `a;b
    // ; c` the ';' at 1 follows a letter and stays, the one at 4 follows a blank and cuts, leaving
    // "a;b".
    for (size_t i = 1; i < rest.size(); ++i)
        if ((rest[i] == ';' || rest[i] == '#') && (rest[i - 1] == ' ' || rest[i - 1] == '\t')) {
            rest = trimmed(rest.substr(0, i));
            break;
        }
    return std::string(rest);
}

bool parseConfigText(std::string_view text, const std::filesystem::path& file, std::vector<ConfigLine>& lines,
                     std::string* error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and a last line with no newline would be
        // read forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // '\r' is not among kBlanks, so on a CRLF file it would otherwise end up in the value.
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view content = trimmed(line);
        if (content.empty() || isComment(content)) continue;
        auto refuse = [&](const std::string& what) {
            if (error) *error = configLineError(file, number, what);
            return false;
        };
        if (content.starts_with('[')) {
            if (content.size() < 2 || !content.ends_with(']'))
                return refuse("'" + shownText(content) + "' is not a section, nor a setting (name = value)");
            return refuse("unknown section [" + shownText(trimmed(content.substr(1, content.size() - 2))) +
                          "]; the file has no sections");
        }
        // The first '=' splits, so `a=b=c` sets a to "b=c".
        const size_t equals = content.find('=');
        const std::string_view name = trimmed(content.substr(0, equals));
        if (equals == std::string_view::npos || name.empty())
            return refuse("'" + shownText(content) + "' is not a setting (name = value)");
        const auto value = valueOf(content.substr(equals + 1));
        if (!value) return refuse("the value of " + shownText(name) + " has a '\"' without its match");
        // A repeated name is kept as a further entry; which one counts is left to the caller.
        lines.push_back({std::string(name), *value, number});
    }
    return true;
}

}  // namespace

bool readConfigFile(const std::filesystem::path& file, std::vector<ConfigLine>& lines, std::string* error) {
    std::string text;
    const FileRead read = readBoundedFile(file, kLongestPlayerFile, true, text);
    if (!read) {
        if (error)
            *error = "cannot read the config file " + file.string() + ": " + read.why(kLongestPlayerFile);
        return false;
    }
    return parseConfigText(text, file, lines, error);
}

}  // namespace platform
