/*
 * Builds Markdown and roff from the rows of settingTable() and splices them into a README or
 * manual page handed in as text. The work is done on strings alone: the result is a new document
 * in which everything outside the replaced stretch is kept as it was. Both entry points return
 * nothing if a marker they search for is absent, so a caller gets a complete document or none.
 * Rows appear in table order, which therefore also decides how the manual's headings fall.
 */
#include "platform/host/SettingsDocs.h"

#include <cctype>

#include "platform/host/Options.h"
#include "platform/host/Settings.h"

namespace platform {

namespace {

std::string_view sectionTitle(ManualSection section) {
    switch (section) {
    case ManualSection::Game: return "The game and its files";
    case ManualSection::Window: return "The window";
    case ManualSection::SoundCard: return "The emulated Sound Blaster";
    case ManualSection::Headless: return "Headless runs";
    case ManualSection::Recording: return "Recordings";
    case ManualSection::Information: return "Information";
    }
    return {};
}

// The words of a choice row, each in backticks, with ", " between them.
std::string quotedWords(std::string_view words) {
    std::string out;
    while (!words.empty()) {
        // For the last word find() gives npos, and substr(0, npos) takes all that is left. Words
        // must be one blank apart: a second blank would come out as an empty pair of backticks.
        const size_t blank = words.find(' ');
        if (!out.empty()) out += ", ";
        out += "`" + std::string(words.substr(0, blank)) + "`";
        words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    }
    return out;
}

std::string readmeValues(const Setting& row) {
    // The row's own wording wins over what its kind would say.
    if (!row.values.empty()) return std::string(row.values);
    switch (row.kind) {
    case SettingKind::Flag: return "`true`, `false`";
    case SettingKind::Number: return std::to_string(row.low) + ".." + std::to_string(row.high);
    case SettingKind::Choice: return quotedWords(row.choices);
    case SettingKind::Folder: return "a folder";
    case SettingKind::File: return "a file";
    case SettingKind::Text: return "a text";
    }
    return {};
}

std::string readmeDefault(const Setting& row) {
    // The order matters: words for the default come first, then "none" for a row without one. Only
    // text as the config file writes it gets backticks, and numbers stay plain.
    if (!row.shownDefault.empty()) return std::string(row.shownDefault);
    if (row.defaultText.empty()) return "none";
    if (row.kind == SettingKind::Number) return std::string(row.defaultText);
    return "`" + std::string(row.defaultText) + "`";
}

std::string readmeTable() {
    std::string out = "| setting | values | default | meaning |\n|---|---|---|---|\n";
    for (const Setting& row : settingTable()) {
        if (!row.inConfigFile) continue;
        // Cells are pasted in unescaped, so a row's texts must hold no '|' or line break.
        out += "| `" + std::string(row.name) + "` | " + readmeValues(row) + " | " + readmeDefault(row) +
               " | " + std::string(row.help) + " |\n";
    }
    return out;
}

// Text as roff shows it: hyphens as minus signs (options are typed with them), backslashes
// escaped, and no line that starts as a request would.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '-') out += "\\-";
        else if (c == '\\') out += "\\e";
        else out += c;
    }
    // The \& prints nothing but takes the first column: ".abc" becomes "\&.abc" and is set as
    // text.
    if (out.starts_with('.') || out.starts_with('\'')) out = "\\&" + out;
    return out;
}

// A help line as a sentence: its first letter a capital, a full stop at its end.
std::string sentence(std::string_view text) {
    std::string out(text);
    // The cast is needed because toupper() is undefined for a negative char.
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    if (!out.ends_with('.')) out += '.';
    return out;
}

std::string manualOptions() {
    std::string out = ".SH OPTIONS\n";
    // Empty at first, so it differs from any section and the first row gets a heading. Rows of one
    // section must stand together in the table, or its heading would be repeated.
    std::optional<ManualSection> section;
    for (const Setting& row : settingTable()) {
        if (row.section != section) {
            section = row.section;
            out += ".SS " + std::string(sectionTitle(row.section)) + "\n";
        }
        out += ".TP\n";
        std::string names;
        if (!row.shortName.empty()) names = "\\-" + roff(row.shortName) + ", ";
        names += "\\-\\-" + roff(row.name);
        if (row.valueName.empty()) out += ".B " + names + "\n";
        else out += ".BI \"" + names + " \" " + roff(row.valueName) + "\n";
        out += roff(sentence(row.help)) + "\n";
        if (!row.more.empty()) out += roff(row.more) + "\n";
        if (row.inConfigFile) {
            // Without a default the line shows the value's placeholder instead, and the "(the
            // default)" note is left out.
            out += "In the config file:\n.B " + roff(row.name) + " = " +
                   roff(row.defaultText.empty() ? row.valueName : row.defaultText) + "\n";
            if (!row.defaultText.empty()) out += "(the default).\n";
        }
    }
    return out;
}

// s with the text between the two lines replaced; nothing when either line is missing.
std::optional<std::string> replacedBetween(std::string_view s, std::string_view begin, std::string_view end,
                                           const std::string& text) {
    const size_t from = s.find(begin);
    if (from == std::string_view::npos) return std::nullopt;
    const size_t inside = from + begin.size();
    // Searched for only after the opening line, because the README's blocks share one closing
    // line. Both marker lines are kept, so the result can be processed again.
    const size_t to = s.find(end, inside);
    if (to == std::string_view::npos) return std::nullopt;
    return std::string(s.substr(0, inside)) + text + std::string(s.substr(to));
}

}  // namespace

std::optional<std::string> withReadmeSettings(std::string_view readme) {
    const std::string end = "<!-- settings: end -->\n";
    auto out = replacedBetween(readme, "<!-- settings: options -->\n", end, "```\n" + helpText() + "```\n");
    // The second pass works on the first one's result; its new string is complete before it
    // replaces the one being read.
    if (out) out = replacedBetween(*out, "<!-- settings: table -->\n", end, readmeTable());
    return out;
}

std::optional<std::string> withManualOptions(std::string_view manual) {
    const size_t from = manual.find("\n.SH OPTIONS\n");
    if (from == std::string_view::npos) return std::nullopt;
    // Starting at from + 1 steps past the OPTIONS heading itself. Another .SH must follow, so
    // OPTIONS cannot be the last section. Each + 1 below leaves a newline in the part before it,
    // as manualOptions() starts with its heading and ends its own last line.
    const size_t to = manual.find("\n.SH ", from + 1);
    if (to == std::string_view::npos) return std::nullopt;
    return std::string(manual.substr(0, from + 1)) + manualOptions() + std::string(manual.substr(to + 1));
}

}  // namespace platform
