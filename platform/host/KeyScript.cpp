#include "platform/host/KeyScript.h"

#include <cctype>
#include <charconv>

namespace platform {

namespace {

struct NamedKey {
    const char* name;
    std::string_view key;
};

constexpr NamedKey kNamedKeyTable[] = {
    {"left", {"\0\x4B", 2}}, {"right", {"\0\x4D", 2}}, {"up", {"\0\x48", 2}}, {"down", {"\0\x50", 2}},
    {"esc", "\x1b"},  {"space", " "},  {"enter", "\r"}, {"backspace", "\b"}, {"tab", "\t"}, {"lt", "<"},
    {"f1", {"\0\x3B", 2}}, {"f2", {"\0\x3C", 2}}, {"f3", {"\0\x3D", 2}}, {"f4", {"\0\x3E", 2}},
    {"f5", {"\0\x3F", 2}}, {"f6", {"\0\x40", 2}}, {"f7", {"\0\x41", 2}}, {"f8", {"\0\x42", 2}},
    {"f9", {"\0\x43", 2}}, {"f10", {"\0\x44", 2}},
};

std::optional<int64_t> number(std::string_view s) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 100'000'000) return std::nullopt;
    return v;
}

std::optional<std::string_view> keyOf(std::string_view name) {
    for (const NamedKey& k : kNamedKeyTable)
        if (name == k.name) return k.key;
    if (name.size() == 1) return name;
    return std::nullopt;
}

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One token of the script: a key typed `times` times, or a wait.
struct Token {
    size_t start = 0;
    std::string_view text;
    std::string_view key;  // empty for a wait
    int64_t times = 1;
    int64_t waitRetraces = 0;
};

enum class Read : uint8_t { Token, End, Bad };

// Reads the token at or after `at` and moves `at` past it.
Read readToken(std::string_view script, size_t& at, Token& token, ScriptError* error) {
    size_t i = at;
    while (i < script.size() && blank(script[i])) ++i;
    if (i == script.size()) {
        at = i;
        return Read::End;
    }
    const size_t start = i;
    while (i < script.size() && !blank(script[i])) ++i;
    token = Token{};
    token.start = start;
    token.text = script.substr(start, i - start);
    auto fail = [&](std::string_view what, const char* message) {
        if (error) *error = {std::string(what), start, message};
        return Read::Bad;
    };
    std::string_view t = token.text;
    if (t.size() == 1 && t[0] != '<') {
        token.key = t;
    } else if (t.front() != '<') {
        return fail(t, "unknown token (one character, or a <name>)");
    } else if (t == "<wait") {
        // "<wait N>" holds a blank: the count is the next token, closed by '>'.
        while (i < script.size() && blank(script[i])) ++i;
        const size_t countStart = i;
        while (i < script.size() && !blank(script[i])) ++i;
        std::string_view count = script.substr(countStart, i - countStart);
        token.text = script.substr(start, i - start);
        if (count.empty() || count.back() != '>') return fail(token.text, "<wait N> needs a count and a closing '>'");
        auto n = number(count.substr(0, count.size() - 1));
        if (!n) return fail(token.text, "bad wait count");
        token.waitRetraces = *n;
    } else {
        if (t.back() != '>' || t.size() < 3) return fail(t, "unterminated <name>");
        std::string_view inner = t.substr(1, t.size() - 2);
        if (size_t star = inner.find('*'); star != std::string_view::npos && star > 0) {
            auto n = number(inner.substr(star + 1));
            if (!n) return fail(t, "bad repeat count");
            token.times = *n;
            inner = inner.substr(0, star);
        }
        auto key = keyOf(inner);
        if (!key) return fail(t, "unknown key name");
        token.key = *key;
    }
    at = i;
    return Read::Token;
}

}  // namespace

std::optional<KeyScript> KeyScript::read(std::string text, ScriptError* error) {
    KeyScript script;
    const std::string tooLong = "the script gives more than " + std::to_string(kMostScriptSteps) + " steps";
    size_t at = 0;
    Token token;
    for (;;) {
        if (script.steps_ >= kMostScriptSteps) {
            // Full: whatever comes next is one step too many.
            size_t start = at;
            while (start < text.size() && blank(text[start])) ++start;
            if (start == text.size()) break;
            size_t end = start;
            while (end < text.size() && !blank(text[end])) ++end;
            if (error) *error = {text.substr(start, end - start), start, tooLong};
            return std::nullopt;
        }
        const Read r = readToken(text, at, token, error);
        if (r == Read::End) break;
        if (r == Read::Bad) return std::nullopt;
        const size_t steps = token.key.empty() ? 1 : size_t(token.times);
        if (steps > kMostScriptSteps - script.steps_) {
            if (error) *error = {std::string(token.text), token.start, tooLong};
            return std::nullopt;
        }
        script.steps_ += steps;
        if (!token.key.empty()) script.keys_ += steps;
    }
    script.text_ = std::make_shared<const std::string>(std::move(text));
    return script;
}

std::optional<ScriptStep> KeyScriptReader::next() {
    while (repeatsLeft_ == 0) {
        if (!text_) return std::nullopt;
        Token token;
        if (readToken(*text_, at_, token, nullptr) != Read::Token) return std::nullopt;
        if (token.key.empty()) return ScriptStep{std::string(), token.waitRetraces};
        repeated_ = token.key;
        repeatsLeft_ = token.times;
    }
    --repeatsLeft_;
    return ScriptStep{repeated_, 0};
}

void KeyScriptReader::skipKeys(int64_t n) {
    for (int64_t k = 0; k < n;) {
        auto step = next();
        if (!step) return;
        if (!step->key.empty()) ++k;
    }
}

std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error) {
    auto checked = KeyScript::read(std::string(script), error);
    if (!checked) return std::nullopt;
    std::vector<ScriptStep> steps;
    steps.reserve(checked->steps());
    KeyScriptReader reader = checked->reader();
    while (auto step = reader.next()) steps.push_back(std::move(*step));
    return steps;
}

}  // namespace platform
