#include "platform/host/KeyScript.h"

#include <cctype>
#include <charconv>

namespace platform {

namespace {

struct NamedKey {
    const char* name;
    std::string key;
};

const std::vector<NamedKey>& namedKeyTable() {
    static const std::vector<NamedKey> table = {
        {"left", std::string("\0\x4B", 2)}, {"right", std::string("\0\x4D", 2)},
        {"up", std::string("\0\x48", 2)},   {"down", std::string("\0\x50", 2)},
        {"esc", "\x1b"},  {"space", " "},  {"enter", "\r"}, {"backspace", "\b"},
        {"tab", "\t"},    {"lt", "<"},
        {"f1", std::string("\0\x3B", 2)},  {"f2", std::string("\0\x3C", 2)},
        {"f3", std::string("\0\x3D", 2)},  {"f4", std::string("\0\x3E", 2)},
        {"f5", std::string("\0\x3F", 2)},  {"f6", std::string("\0\x40", 2)},
        {"f7", std::string("\0\x41", 2)},  {"f8", std::string("\0\x42", 2)},
        {"f9", std::string("\0\x43", 2)},  {"f10", std::string("\0\x44", 2)},
    };
    return table;
}

std::optional<int64_t> number(std::string_view s) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 100'000'000) return std::nullopt;
    return v;
}

std::optional<std::string> keyOf(std::string_view name) {
    for (const NamedKey& k : namedKeyTable())
        if (name == k.name) return k.key;
    if (name.size() == 1) return std::string(name);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error) {
    std::vector<ScriptStep> steps;
    size_t i = 0;
    auto fail = [&](size_t at, std::string_view token, std::string message) {
        if (error) *error = {std::string(token), at, std::move(message)};
        return std::nullopt;
    };
    const std::string tooLong = "the script gives more than " + std::to_string(kMostScriptSteps) + " steps";
    while (i < script.size()) {
        if (std::isspace((unsigned char)script[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < script.size() && !std::isspace((unsigned char)script[i])) ++i;
        std::string_view token = script.substr(start, i - start);
        if (steps.size() >= kMostScriptSteps) return fail(start, token, tooLong);
        if (token.size() == 1 && token[0] != '<') {
            steps.push_back({std::string(token), 0});
            continue;
        }
        if (token.front() != '<')
            return fail(start, token, "unknown token (one character, or a <name>)");
        if (token == "<wait") {
            // "<wait N>" holds a blank: the count is the next token, closed by '>'.
            while (i < script.size() && std::isspace((unsigned char)script[i])) ++i;
            const size_t countStart = i;
            while (i < script.size() && !std::isspace((unsigned char)script[i])) ++i;
            std::string_view count = script.substr(countStart, i - countStart);
            std::string_view whole = script.substr(start, i - start);
            if (count.empty() || count.back() != '>')
                return fail(start, whole, "<wait N> needs a count and a closing '>'");
            auto n = number(count.substr(0, count.size() - 1));
            if (!n) return fail(start, whole, "bad wait count");
            steps.push_back({std::string(), *n});
            continue;
        }
        if (token.back() != '>' || token.size() < 3) return fail(start, token, "unterminated <name>");
        std::string_view inner = token.substr(1, token.size() - 2);
        int64_t times = 1;
        if (size_t star = inner.find('*'); star != std::string_view::npos && star > 0) {
            auto n = number(inner.substr(star + 1));
            if (!n) return fail(start, token, "bad repeat count");
            times = *n;
            inner = inner.substr(0, star);
        }
        auto key = keyOf(inner);
        if (!key) return fail(start, token, "unknown key name");
        if (times > int64_t(kMostScriptSteps - steps.size())) return fail(start, token, tooLong);
        for (int64_t n = 0; n < times; ++n) steps.push_back({*key, 0});
    }
    return steps;
}

}  // namespace platform
