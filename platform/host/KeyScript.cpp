#include "platform/host/KeyScript.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/kits/Dos.h"
#include "platform/kits/TimeOfDay.h"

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
        {"home", std::string("\0\x47", 2)}, {"end", std::string("\0\x4F", 2)},
        {"pgup", std::string("\0\x49", 2)}, {"pgdn", std::string("\0\x51", 2)},
        {"ins", std::string("\0\x52", 2)},  {"del", std::string("\0\x53", 2)},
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
    // Any key by its code, as the trace writes keys without a name: <chrN>, <scanN>.
    for (const auto& [prefix, extended] : {std::pair{"chr", false}, std::pair{"scan", true}}) {
        const std::string_view p(prefix);
        if (name.size() <= p.size() || name.substr(0, p.size()) != p) continue;
        auto code = number(name.substr(p.size()));
        if (!code || *code > 255) return std::nullopt;
        return extended ? std::string{'\0', char(*code)} : std::string(1, char(*code));
    }
    return std::nullopt;
}

// Seconds with up to nine decimals, as nanoseconds.
std::optional<int64_t> seconds(std::string_view s) {
    const size_t dot = s.find('.');
    auto whole = number(s.substr(0, dot));
    if (!whole || dot == 0) return std::nullopt;
    int64_t nanos = *whole * 1'000'000'000;
    if (dot == std::string_view::npos) return nanos;
    std::string_view fraction = s.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 9) return std::nullopt;
    int64_t scale = 100'000'000;
    for (char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        nanos += (c - '0') * scale;
        scale /= 10;
    }
    return nanos;
}

// Tokens that hold blanks: "<wait N>", "<at P T>" ... The first word names them.
constexpr std::string_view kWordyTokenTable[] = {"<wait", "<at", "<stop", "<time", "<seed", "<sound", "<version"};

bool wordy(std::string_view firstWord) {
    for (std::string_view name : kWordyTokenTable)
        if (firstWord == name) return true;
    return false;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace((unsigned char)s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !std::isspace((unsigned char)s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Reads one of the tokens with arguments; the reason when it is wrong.
std::string wordyToken(std::string_view name, const std::vector<std::string_view>& args, size_t position,
                       std::vector<ScriptStep>& steps, ScriptFacts* facts, std::optional<ScriptStep>& pendingMoment,
                       int64_t& lastPoll) {
    auto once = [&](bool given) { return given ? "<" + std::string(name) + "> is given twice" : std::string(); };
    if (name == "wait") {
        if (args.size() != 1) return "<wait N> needs a count and a closing '>'";
        auto n = number(args[0]);
        if (!n) return "bad wait count";
        steps.push_back({std::string(), *n});
        return {};
    }
    if (name == "at" || name == "stop") {
        if (args.empty() || args.size() > 2) return "<" + std::string(name) + " P T> needs a read number and may give a time";
        auto poll = number(args[0]);
        if (!poll || *poll == 0) return "bad read number (a whole number from 1)";
        if (pendingMoment) return "<at P T> is not followed by a key";
        if (*poll < lastPoll) return "the read number goes back (" + std::to_string(lastPoll) + " came before)";
        lastPoll = *poll;
        ScriptStep step;
        step.atPoll = *poll;
        step.position = position;
        if (args.size() == 2) {
            auto t = seconds(args[1]);
            if (!t) return "bad machine time (seconds, up to nine decimals)";
            step.atTime = *t;
        }
        if (name == "at") {
            pendingMoment = step;
        } else {
            step.stop = true;
            steps.push_back(step);
        }
        return {};
    }
    if (name == "time") {
        auto t = args.size() == 1 ? parseTimeOfDay(args[0]) : std::nullopt;
        if (!t) return "bad time of day (hh:mm:ss.cc)";
        facts->timesOfDay.push_back(*t);
        return {};
    }
    if (name == "seed") {
        if (auto why = once(facts->seed.has_value()); !why.empty()) return why;
        uint32_t seed = 0;
        auto [end, ec] = args.size() == 1 ? std::from_chars(args[0].data(), args[0].data() + args[0].size(), seed)
                                          : std::from_chars_result{nullptr, std::errc::invalid_argument};
        if (ec != std::errc() || end != args[0].data() + args[0].size()) return "bad seed (0 to 4294967295)";
        facts->seed = seed;
        return {};
    }
    if (name == "sound") {
        if (auto why = once(facts->sound.has_value()); !why.empty()) return why;
        SoundCard card;
        if (args.size() == 1 && args[0] == "none") {
            facts->sound = card;
            return {};
        }
        uint16_t port = 0;
        int irq = 0;
        if (args.size() != 2) return "<sound PORT IRQ> or <sound none>";
        auto [pe, pc] = std::from_chars(args[0].data(), args[0].data() + args[0].size(), port, 16);
        auto [ie, ic] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), irq);
        if (pc != std::errc() || pe != args[0].data() + args[0].size() || ic != std::errc() ||
            ie != args[1].data() + args[1].size() || irq < 0 || irq > 15)
            return "bad sound card (a hexadecimal port and an interrupt from 0 to 15)";
        card.present = true;
        card.port = port;
        card.irq = irq;
        facts->sound = card;
        return {};
    }
    // version
    if (auto why = once(facts->version.has_value()); !why.empty()) return why;
    if (args.size() != 1) return "<version V> needs one version";
    facts->version = std::string(args[0]);
    return {};
}

}  // namespace

size_t scriptLine(std::string_view script, size_t position) {
    size_t line = 1;
    for (size_t i = 0; i < position && i < script.size(); ++i) line += script[i] == '\n';
    return line;
}

std::string momentToken(const char* name, int64_t poll, int64_t time) {
    std::string token = "<" + std::string(name) + " " + std::to_string(poll);
    if (time >= 0) {
        char t[32];
        std::snprintf(t, sizeof t, " %lld.%09lld", (long long)(time / 1'000'000'000),
                      (long long)(time % 1'000'000'000));
        token += t;
    }
    return token + ">";
}

std::string stepText(const ScriptStep& step) {
    if (step.stop) return momentToken("stop", step.atPoll, step.atTime);
    if (step.key.empty()) return "<wait " + std::to_string(step.waitRetraces) + ">";
    const std::string key = keyName(step.key);
    return step.atPoll > 0 ? momentToken("at", step.atPoll, step.atTime) + " " + key : key;
}

std::string scriptText(const std::vector<ScriptStep>& steps, const ScriptFacts& facts) {
    std::string text;
    if (facts.version) text += "<version " + *facts.version + ">\n";
    if (facts.sound) text += soundToken(*facts.sound) + "\n";
    if (facts.seed) text += "<seed " + std::to_string(*facts.seed) + ">\n";
    for (uint32_t t : facts.timesOfDay) text += "<time " + formatTimeOfDay(t) + ">\n";
    for (const ScriptStep& step : steps) text += stepText(step) + "\n";
    return text;
}

std::string soundToken(const SoundCard& card) {
    if (!card.present) return "<sound none>";
    char t[32];
    std::snprintf(t, sizeof t, "<sound %X %d>", unsigned(card.port), card.irq);
    return t;
}

std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error,
                                                      ScriptFacts* facts) {
    std::vector<ScriptStep> steps;
    ScriptFacts ignored;
    if (!facts) facts = &ignored;
    *facts = ScriptFacts{};
    std::optional<ScriptStep> pendingMoment;  // an <at P T> waiting for its key
    int64_t lastPoll = 0;
    // A key, at the moment given just before it (only the first of <name*N> has it).
    auto timedKey = [&](std::string key) {
        ScriptStep step = pendingMoment ? *pendingMoment : ScriptStep{};
        pendingMoment.reset();
        step.key = std::move(key);
        return step;
    };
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
            steps.push_back(timedKey(std::string(token)));
            continue;
        }
        if (token.front() != '<')
            return fail(start, token, "unknown token (one character, or a <name>)");
        if (wordy(token)) {
            // One or two arguments follow, the last one closed by '>'.
            for (int words = 0; words < 2 && i < script.size() && script[i - 1] != '>'; ++words) {
                while (i < script.size() && std::isspace((unsigned char)script[i])) ++i;
                while (i < script.size() && !std::isspace((unsigned char)script[i])) ++i;
            }
            std::string_view whole = script.substr(start, i - start);
            if (whole.back() != '>') return fail(start, whole, std::string(token) + " ...> is not closed by '>'");
            std::vector<std::string_view> args = words(whole.substr(token.size(), whole.size() - token.size() - 1));
            std::string why = wordyToken(token.substr(1), args, start, steps, facts, pendingMoment, lastPoll);
            if (!why.empty()) return fail(start, whole, why);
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
        for (int64_t n = 0; n < times; ++n) steps.push_back(timedKey(*key));
    }
    if (pendingMoment) {
        const size_t at = pendingMoment->position;
        return fail(at, script.substr(at, script.find('>', at) + 1 - at), "<at P T> is not followed by a key");
    }
    return steps;
}

}  // namespace platform
