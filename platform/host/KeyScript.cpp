/*
 * Turns key-script text into steps and steps back into text. KeyScript::read has check walk the
 * whole text once, gathering facts and counting steps, before the text is shared with readers.
 * KeyScriptReader::next then tokenizes that text again, a step at a time, through the same
 * readToken, so both passes agree on the syntax. A moment token yields no step of its own: check
 * and next each hold it until a key arrives, and their rules for that must stay alike. The
 * functions at the end write steps and facts in the same token syntax.
 */
#include "platform/host/KeyScript.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/kits/Dos.h"
#include "platform/kits/TimeOfDay.h"

namespace platform {

namespace {

struct NamedKey {
    const char* name;
    // A view with an explicit length, because the two-byte keys start with a zero byte, where a
    // plain C string would end.
    std::string_view key;
};

// Names match exactly, so <Left> is unknown. "space" is needed because blanks separate tokens, and
// "lt" because a lone '<' is refused as an unfinished name.
constexpr NamedKey kNamedKeyTable[] = {
    {"left", {"\0\x4B", 2}}, {"right", {"\0\x4D", 2}},
    {"up", {"\0\x48", 2}},   {"down", {"\0\x50", 2}},
    {"esc", "\x1b"},         {"space", " "},
    {"enter", "\r"},         {"backspace", "\b"},
    {"tab", "\t"},           {"lt", "<"},
    {"f1", {"\0\x3B", 2}},   {"f2", {"\0\x3C", 2}},
    {"f3", {"\0\x3D", 2}},   {"f4", {"\0\x3E", 2}},
    {"f5", {"\0\x3F", 2}},   {"f6", {"\0\x40", 2}},
    {"f7", {"\0\x41", 2}},   {"f8", {"\0\x42", 2}},
    {"f9", {"\0\x43", 2}},   {"f10", {"\0\x44", 2}},
    {"home", {"\0\x47", 2}}, {"end", {"\0\x4F", 2}},
    {"pgup", {"\0\x49", 2}}, {"pgdn", {"\0\x51", 2}},
    {"ins", {"\0\x52", 2}},  {"del", {"\0\x53", 2}},
};

// Keys of the host's own, pressed by name: the game never sees them.
constexpr std::string_view kHostKeyTable[] = {"speech-repeat", "speech-status", "speech-stop"};

bool hostKey(std::string_view name) {
    for (std::string_view k : kHostKeyTable)
        if (name == k) return true;
    return false;
}

// Accepts 0 to 100,000,000 and only if the whole text is used: "12x" is refused because from_chars
// stops before the x. The upper limit also keeps seconds() within 64 bits, as 100,000,000 s is
// 10^17 ns.
std::optional<int64_t> number(std::string_view s) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 100'000'000) return std::nullopt;
    return v;
}

// Here the range of T is the limit: 4294967296 does not fit a uint32_t, so from_chars reports an
// error. In base 16 it takes no "0x" prefix, so a port is written 220.
template <class T>
bool whole(std::string_view s, T& out, int base = 10) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Tries the table, then a single character, then a numeric code. <chr65> gives "A", and <scan75>
// gives a zero byte and 0x4B, the same key as <left>.
std::optional<std::string> keyOf(std::string_view name) {
    for (const NamedKey& k : kNamedKeyTable)
        if (name == k.name) return std::string(k.key);
    if (name.size() == 1) return std::string(name);
    // Any key by its code, as the trace writes keys without a name: <chrN>, <scanN>.
    for (const auto& [prefix, extended] : {std::pair{"chr", false}, std::pair{"scan", true}}) {
        const std::string_view p(prefix);
        if (name.size() <= p.size() || name.substr(0, p.size()) != p) continue;
        auto code = number(name.substr(p.size()));
        // A code has to fit in one byte.
        if (!code || *code > 255) return std::nullopt;
        return extended ? std::string{'\0', char(*code)} : std::string(1, char(*code));
    }
    return std::nullopt;
}

// Seconds with up to nine decimals, as nanoseconds.
std::optional<int64_t> seconds(std::string_view s) {
    // Without a dot, substr(0, npos) takes the whole text, so "12" reads as twelve seconds.
    const size_t dot = s.find('.');
    auto wholeSeconds = number(s.substr(0, dot));
    if (!wholeSeconds || dot == 0) return std::nullopt;
    int64_t nanos = *wholeSeconds * 1'000'000'000;
    if (dot == std::string_view::npos) return nanos;
    std::string_view fraction = s.substr(dot + 1);
    // "5." is refused, and a tenth decimal would be finer than a nanosecond.
    if (fraction.empty() || fraction.size() > 9) return std::nullopt;
    // The first decimal is worth 100,000,000 ns and each later one a tenth of that: in "0.006" the
    // 6 meets a scale of 1,000,000 and adds 6,000,000 ns.
    int64_t scale = 100'000'000;
    for (char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        nanos += (c - '0') * scale;
        scale /= 10;
    }
    return nanos;
}

// The cast matters: isspace is undefined for negative values, which a plain char above 127 can
// have.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Tokens that hold blanks: "<wait N>", "<at P T>" ... The first word names them.
constexpr std::string_view kWordyTokenTable[] = {"<wait", "<at",    "<stop",   "<time",
                                                 "<seed", "<sound", "<version"};

// Compares the complete first word, so "<wait>" with no argument does not match and ends up
// refused as an unknown key name.
bool wordy(std::string_view firstWord) {
    for (std::string_view name : kWordyTokenTable)
        if (firstWord == name) return true;
    return false;
}

// Runs of blanks give no empty words. The results are views into s and live only as long as its
// text.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !blank(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// One token of the script: a key typed `times` times, a wait, a key's moment, the recorded
// run's end, or a fact about the recorded run.
enum class Kind : uint8_t { Key, HostKey, Wait, Moment, Stop, Fact };

// The text member points into the script, so a token must not outlive it; key is a copy of its
// own.
struct Token {
    Kind kind = Kind::Key;
    size_t start = 0;
    std::string_view text;
    std::string key;
    int64_t times = 1;
    int64_t waitRetraces = 0;
    int64_t atPoll = 0;
    // -1 means no time was given, since 0 is a valid machine time.
    int64_t atTime = -1;
};

enum class Read : uint8_t { Token, End, Bad };

// A token with arguments; the reason when it is wrong. Facts go into `facts` when given.
std::string readWordy(std::string_view name, const std::vector<std::string_view>& args, Token& token,
                      ScriptFacts* facts) {
    if (name == "wait") {
        if (args.size() != 1) return "<wait N> needs a count and a closing '>'";
        auto n = number(args[0]);
        if (!n) return "bad wait count";
        token.kind = Kind::Wait;
        token.waitRetraces = *n;
        return {};
    }
    if (name == "at" || name == "stop") {
        if (args.empty() || args.size() > 2)
            return "<" + std::string(name) + " P T> needs a read number and may give a time";
        auto poll = number(args[0]);
        // Read 0 is refused because an atPoll of 0 in a ScriptStep means "as typed".
        if (!poll || *poll == 0) return "bad read number (a whole number from 1)";
        token.kind = name == "at" ? Kind::Moment : Kind::Stop;
        token.atPoll = *poll;
        if (args.size() == 2) {
            auto t = seconds(args[1]);
            if (!t) return "bad machine time (seconds, up to nine decimals)";
            token.atTime = *t;
        }
        return {};
    }
    token.kind = Kind::Fact;
    // With no facts wanted, values are still parsed but land in this throwaway. It is new on each
    // call, so a repeated fact is noticed only when the caller passes facts, as check does.
    ScriptFacts ignored;
    ScriptFacts& f = facts ? *facts : ignored;
    auto twice = [&](bool given) {
        return given ? "<" + std::string(name) + "> is given twice" : std::string();
    };
    if (name == "time") {
        auto t = args.size() == 1 ? parseTimeOfDay(args[0]) : std::nullopt;
        if (!t) return "bad time of day (hh:mm:ss.cc)";
        // Unlike the other facts, times may occur many times, and their order is kept.
        f.timesOfDay.push_back(*t);
        return {};
    }
    if (name == "seed") {
        uint32_t seed = 0;
        if (args.size() != 1 || !whole(args[0], seed)) return "bad seed (0 to 4294967295)";
        if (auto why = twice(f.seed.has_value()); !why.empty()) return why;
        f.seed = seed;
        return {};
    }
    if (name == "sound") {
        SoundCard card;
        if (args.size() == 2) {
            if (!whole(args[0], card.port, 16) || !whole(args[1], card.irq) || card.irq < 0 || card.irq > 15)
                return "bad sound card (a hexadecimal port and an interrupt from 0 to 15)";
            card.present = true;
        } else if (args.size() != 1 || args[0] != "none") {
            return "<sound PORT IRQ> or <sound none>";
        }
        if (auto why = twice(f.sound.has_value()); !why.empty()) return why;
        f.sound = card;
        return {};
    }
    // A version is shown in messages: plain visible characters only.
    if (args.size() != 1) return "<version V> needs one version";
    for (char c : args[0])
        if (c < '!' || c > '~') return "bad version";
    if (auto why = twice(f.version.has_value()); !why.empty()) return why;
    f.version = std::string(args[0]);
    return {};
}

// Reads the token at or after `at` and moves `at` past it.
Read readToken(std::string_view script, size_t& at, Token& token, ScriptError* error, ScriptFacts* facts) {
    size_t i = at;
    while (i < script.size() && blank(script[i])) ++i;
    if (i == script.size()) {
        // Moving to the end makes a further call report End again.
        at = i;
        return Read::End;
    }
    const size_t start = i;
    while (i < script.size() && !blank(script[i])) ++i;
    // Callers may reuse one token, so a repeat count or time from the previous one must not carry
    // over.
    token = Token{};
    token.start = start;
    token.text = script.substr(start, i - start);
    auto fail = [&](std::string_view what, std::string message) {
        // The line stays 0 here; KeyScript::read works it out from the position.
        if (error) *error = {std::string(what), start, 0, std::move(message)};
        return Read::Bad;
    };
    std::string_view t = token.text;
    // One character means one byte, so a character encoded in several bytes is refused as an
    // unknown token.
    if (t.size() == 1 && t[0] != '<') {
        token.key = std::string(t);
    } else if (t.front() != '<') {
        return fail(t, "unknown token (one character, or a <name>)");
    } else if (wordy(t)) {
        // One or two arguments follow, the last one closed by '>'.
        for (int n = 0; n < 2 && i < script.size() && script[i - 1] != '>'; ++n) {
            while (i < script.size() && blank(script[i])) ++i;
            while (i < script.size() && !blank(script[i])) ++i;
        }
        token.text = script.substr(start, i - start);
        if (token.text.back() != '>') return fail(token.text, std::string(t) + " ...> is not closed by '>'");
        // Drops the name and the closing '>': "<at 12 0.006>" leaves the words "12" and "0.006".
        const auto args = words(token.text.substr(t.size(), token.text.size() - t.size() - 1));
        std::string why = readWordy(t.substr(1), args, token, facts);
        if (!why.empty()) return fail(token.text, why);
    } else {
        if (t.back() != '>' || t.size() < 3) return fail(t, "unterminated <name>");
        std::string_view inner = t.substr(1, t.size() - 2);
        // Tested before the '*' is looked for, so a host key takes no repeat count:
        // <speech-stop*2> is an unknown key name.
        if (hostKey(inner)) {
            token.kind = Kind::HostKey;
            token.key = std::string(inner);
            at = i;
            return Read::Token;
        }
        // A star in first place is the key itself, so <*> types one star. To repeat it, use its
        // code: <chr42*3>.
        if (size_t star = inner.find('*'); star != std::string_view::npos && star > 0) {
            auto n = number(inner.substr(star + 1));
            if (!n) return fail(t, "bad repeat count");
            token.times = *n;
            inner = inner.substr(0, star);
        }
        auto key = keyOf(inner);
        if (!key) return fail(t, "unknown key name");
        token.key = std::move(*key);
    }
    at = i;
    return Read::Token;
}

// Serves both <at> and <stop>. For <at> the key is still empty, and next() fills it in when the
// key arrives.
ScriptStep momentStep(const Token& token) {
    ScriptStep step;
    step.atPoll = token.atPoll;
    step.atTime = token.atTime;
    step.stop = token.kind == Kind::Stop;
    step.position = token.start;
    return step;
}

}  // namespace

std::optional<KeyScript> KeyScript::read(std::string text, ScriptError* error) {
    KeyScript script;
    if (!script.check(text, error)) {
        // The line has to be counted before the text is moved away below.
        if (error) error->line = scriptLine(text, error->position);
        return std::nullopt;
    }
    // Readers share ownership of this text, so they stay usable after the KeyScript is gone.
    script.text_ = std::make_shared<const std::string>(std::move(text));
    return script;
}

bool KeyScript::check(const std::string& text, ScriptError* error) {
    KeyScript& script = *this;
    const std::string tooLong = "the script gives more than " + std::to_string(kMostScriptSteps) + " steps";
    size_t at = 0;
    Token token;
    std::optional<Token> moment;  // an <at P T> still waiting for its key
    int64_t lastPoll = 0;
    auto fail = [&](const Token& t, std::string message) {
        if (error) *error = {std::string(t.text), t.start, 0, std::move(message)};
        return false;
    };
    for (;;) {
        if (script.steps_ >= kMostScriptSteps) {
            // Full: whatever comes next is one step too many.
            size_t start = at;
            while (start < text.size() && blank(text[start])) ++start;
            // Exactly a million steps followed by blanks are accepted. Leaving the loop this way
            // still passes the test for an unused <at> below.
            if (start == text.size()) break;
            size_t end = start;
            while (end < text.size() && !blank(text[end])) ++end;
            if (error) *error = {text.substr(start, end - start), start, 0, tooLong};
            return false;
        }
        const Read r = readToken(text, at, token, error, &script.facts_);
        if (r == Read::End) break;
        if (r == Read::Bad) return false;
        if (token.kind == Kind::Fact) continue;
        if (token.kind == Kind::Moment || token.kind == Kind::Stop) {
            if (moment) return fail(*moment, "<at P T> is not followed by a key");
            // An equal read number is allowed, so several keys can enter at the same read.
            if (token.atPoll < lastPoll)
                return fail(token,
                            "the read number goes back (" + std::to_string(lastPoll) + " came before)");
            lastPoll = token.atPoll;
            if (token.kind == Kind::Moment) {
                // Waits and host keys may stand between the moment and its key; only a typed key
                // uses it up.
                moment = token;
                continue;
            }
        }
        const bool key = token.kind == Kind::Key;
        const size_t steps = key ? size_t(token.times) : 1;
        // Compares with the room left, which cannot wrap because steps_ is below the limit here.
        if (steps > kMostScriptSteps - script.steps_) return fail(token, tooLong);
        script.steps_ += steps;
        if (key) script.keys_ += steps;
        // <a*0> types nothing, so the moment stays pending for the next key, just as it does in
        // next().
        if (key && steps > 0) moment.reset();
    }
    if (moment) return fail(*moment, "<at P T> is not followed by a key");
    return true;
}

std::optional<ScriptStep> KeyScriptReader::next() {
    // Facts, moments and <a*0> leave repeatsLeft_ at 0, so reading goes on until a token gives a
    // step or the text ends.
    while (repeatsLeft_ == 0) {
        // A default-constructed reader has no text and is at its end from the start.
        if (!text_) return std::nullopt;
        Token token;
        if (readToken(*text_, at_, token, nullptr, nullptr) != Read::Token) return std::nullopt;
        switch (token.kind) {
        case Kind::Fact: continue;
        case Kind::Moment: moment_ = momentStep(token); continue;
        case Kind::Stop: return momentStep(token);
        case Kind::Wait: return ScriptStep{std::string(), {}, token.waitRetraces};
        case Kind::HostKey: {
            ScriptStep step;
            step.hostKey = std::move(token.key);
            step.position = token.start;
            return step;
        }
        case Kind::Key:
            repeated_ = std::move(token.key);
            repeatsLeft_ = token.times;
            break;
        }
    }
    // With "<at 5 2.5> <a*3>" the first step has atPoll 5, and the other two have 0 because
    // moment_ is cleared after its first use.
    --repeatsLeft_;
    // Only the first key of a <name*N> has the moment given before it.
    ScriptStep step = moment_ ? *moment_ : ScriptStep{};
    moment_.reset();
    step.key = repeated_;
    return step;
}

void KeyScriptReader::skipKeys(int64_t n) {
    for (int64_t k = 0; k < n;) {
        auto step = next();
        if (!step) return;
        // Waits, stops and host keys have an empty key, so they are passed over without being
        // counted.
        if (!step->key.empty()) ++k;
    }
}

std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view script, ScriptError* error,
                                                      ScriptFacts* facts) {
    auto checked = KeyScript::read(std::string(script), error);
    if (!checked) return std::nullopt;
    // Written only on success, so a refused script leaves the caller's facts as they were.
    if (facts) *facts = checked->facts();
    std::vector<ScriptStep> steps;
    steps.reserve(checked->steps());
    KeyScriptReader reader = checked->reader();
    while (auto step = reader.next()) steps.push_back(std::move(*step));
    return steps;
}

size_t scriptLine(std::string_view script, size_t position) {
    size_t line = 1;
    // Counts the newlines before position, so a newline itself belongs to the line it ends.
    for (size_t i = 0; i < position && i < script.size(); ++i) line += script[i] == '\n';
    return line;
}

std::string momentToken(const char* name, int64_t poll, int64_t time) {
    std::string token = "<" + std::string(name) + " " + std::to_string(poll);
    if (time >= 0) {
        char t[32];
        // The nine-digit padding keeps the value: 6,000,000 ns becomes 0.006000000, where unpadded
        // digits would read back as 0.6 s.
        std::snprintf(t, sizeof t, " %lld.%09lld", (long long)(time / 1'000'000'000),
                      (long long)(time % 1'000'000'000));
        token += t;
    }
    return token + ">";
}

std::string soundToken(const SoundCard& card) {
    if (!card.present) return "<sound none>";
    char t[32];
    // The port is written in hexadecimal without a prefix and the interrupt in decimal, as
    // readWordy expects them.
    std::snprintf(t, sizeof t, "<sound %X %d>", unsigned(card.port), card.irq);
    return t;
}

std::string stepText(const ScriptStep& step) {
    // The order of these tests matters: stops and host keys also have an empty key, so the wait
    // must be recognised after them.
    if (step.stop) return momentToken("stop", step.atPoll, step.atTime);
    if (!step.hostKey.empty()) return "<" + step.hostKey + ">";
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
    // Steps carry no repeat count, so <a*3> comes back as three lines.
    for (const ScriptStep& step : steps) text += stepText(step) + "\n";
    return text;
}

}  // namespace platform
