/*
 * Replaces each byte outside 32..126 with '?', so a two-byte UTF-8 letter shows as two; 41 bytes
 * give 40 and "... (41 characters)".
 */
#include "platform/host/ShownText.h"

namespace platform {

std::string shownText(std::string_view text) {
    constexpr size_t kLongest = 40;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 32 || c > 126) ? '?' : char(c);
    }
    if (text.size() > kLongest) out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

}  // namespace platform
