/*
 * Turns each trace event into one line, its keyword first and its values after it. Screen and
 * printed text is quoted, while names and keys are written bare.
 */
#include "platform/host/TraceWriter.h"

namespace platform {

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // The backslash needs escaping too, or a text ending in one would seem to escape the
        // closing quote.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

void TraceWriter::text(int x, int y, int fg, int bg, std::string_view s) {
    // Checked before the line is put together, so that an inactive trace costs no string building.
    if (!active()) return;
    line("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
         std::to_string(bg) + " " + quoted(s));
}
void TraceWriter::picture(std::string_view name, int x, int y) {
    if (!active()) return;
    line("picture " + std::string(name) + " " + std::to_string(x) + " " + std::to_string(y));
}
void TraceWriter::music(std::string_view name) { line("music " + std::string(name)); }
void TraceWriter::voice(std::string_view name) { line("voice " + std::string(name)); }
void TraceWriter::stopMusic() { line("stopmusic"); }
void TraceWriter::key(std::string_view key) { line("key " + std::string(key)); }
void TraceWriter::mode(bool graphics) { line(graphics ? "mode graphics" : "mode text"); }
void TraceWriter::print(std::string_view s) { line("print " + quoted(s)); }
void TraceWriter::end(std::string_view reason) {
    line("end " + std::string(reason));
    // Flushes at the run's last event rather than leaving the lines buffered until finish().
    out_.flush();
}

}  // namespace platform
