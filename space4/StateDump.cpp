/*
 * Turns a GameState into text: forEachField hands the fields to a Writer, whose overload for the
 * field's type formats the value and appends one line to a shared string. Output order is
 * therefore the order of those calls.
 */
#include "space4/StateDump.h"

#include <cstdio>

namespace space4 {

namespace {

std::string escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // The backslash is doubled so that a typed "\0" stays distinct from a zero byte; a newline
        // becomes \x0A, keeping the field on one line.
        if (c == '\\') out += "\\\\";
        else if (c == 0) out += "\\0";
        else if (c < 32 || c > 126) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += char(c);
    }
    return out;
}

template <size_t N, class T>
std::string hex(const std::array<T, N>& a) {
    std::string out;
    char buf[8];
    for (T v : a) {
        // Fixed width, since elements are joined without separators: a 16-bit -1 gives FFFF, a
        // byte 5 gives 05.
        std::snprintf(buf, sizeof buf, sizeof(T) == 1 ? "%02X" : "%04X",
                      unsigned(uint16_t(v)) & (sizeof(T) == 1 ? 0xFFu : 0xFFFFu));
        out += buf;
    }
    return out;
}

struct Writer {
    std::string out;
    void operator()(const char* name, int16_t v) { line(name, std::to_string(v)); }
    void operator()(const char* name, const std::string& v) { line(name, escaped(v)); }
    void operator()(const char* name, const BlockBuffer& b) {
        line(name, std::to_string(b.blocks) + " blocks, " + std::to_string(b.length) + " bytes");
    }
    template <size_t N, class T>
    void operator()(const char* name, const std::array<T, N>& a) {
        line(name, hex(a));
    }
    void line(const char* name, const std::string& value) {
        out.append(name).append("=").append(value).append("\n");
    }
};

}  // namespace

std::string dumpState(const GameState& state) {
    Writer w;
    forEachField(state, w);
    return w.out;
}

}  // namespace space4
