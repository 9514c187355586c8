#include "platform/host/speech/Voice.h"

#include <string_view>

namespace platform {

namespace {

struct SymbolName {
    char symbol;
    std::string_view name;
};

// The symbols a screen shows as choices of their own; punctuation that ends or joins words
// (. , ! ? - : ' ( ) /) is left to the synthesizer, which reads it as pauses.
constexpr SymbolName SymbolNameTable[] = {
    {'@', "AT SIGN"}, {'&', "AMPERSAND"}, {'*', "ASTERISK"}, {'^', "CARET"},
    {'%', "PERCENT"}, {'+', "PLUS"},      {'#', "HASH"},
};

}  // namespace

std::string spokenForm(const std::string& text) {
    std::string out;
    auto blank = [&] {
        if (!out.empty() && out.back() != ' ') out += ' ';
    };
    for (char c : text) {
        if (c == ' ') {
            blank();
            continue;
        }
        std::string_view name;
        for (const SymbolName& s : SymbolNameTable)
            if (s.symbol == c) name = s.name;
        if (name.empty()) {
            out += c;
            continue;
        }
        blank();
        out += name;
        out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace platform
