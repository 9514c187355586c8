/*
 * Serves the emulated DOS's keyboard reads, printed lines and drive C: names. A key read lets the
 * console fill the buffer first, then takes one key out and tells the trace and the console; with
 * no key it moves the machine's clock on instead. Drive C: paths become host paths one name at a
 * time, and nothing is created on the way.
 */
#include "platform/kits/Dos.h"

namespace platform {

namespace fs = std::filesystem;

Dos::Dos(Machine& machine, Console& console, Trace& trace, const Frame& frame, fs::path driveC)
    : machine_(machine), console_(console), trace_(trace), frame_(frame), driveC_(std::move(driveC)) {}

std::string Dos::readKey() {
    console_.pollKeyboard(keys_, frame_, machine_.now());
    if (!keys_.empty()) {
        std::string key = keys_.pop();
        trace_.key(keyName(key));
        console_.keyTaken(key, machine_.now());
        return key;
    }
    // An empty read costs 500 microseconds of machine time, so 2,000 of them make a second for a
    // loop that waits.
    machine_.advance(kPollPass);
    return {};
}

void Dos::print(std::string_view line) {
    trace_.print(line);
    std::string out(line);
    out += '\n';
    console_.textOut(out);
}

// The text screen lives in the host's terminal, which belongs to the user: clearing it would
// throw away what the shell showed before the game. The window shows text mode as black anyway.
void Dos::clearScreen() {}

std::string keyName(const std::string& key) {
    struct Named {
        const char* name;
        uint8_t scan;
    };
    static constexpr Named kExtendedKeyTable[] = {
        {"left", 75}, {"right", 77}, {"up", 72},   {"down", 80}, {"f1", 59},  {"f2", 60}, {"f3", 61},
        {"f4", 62},   {"f5", 63},    {"f6", 64},   {"f7", 65},   {"f8", 66},  {"f9", 67}, {"f10", 68},
        {"home", 71}, {"end", 79},   {"pgup", 73}, {"pgdn", 81}, {"ins", 82}, {"del", 83}};
    // An extended key: scan code 75 gives "<left>", while 84, which the table lacks, gives
    // "<scan84>".
    if (key.size() == 2 && key[0] == '\0') {
        for (const Named& n : kExtendedKeyTable)
            if (uint8_t(key[1]) == n.scan) return std::string("<") + n.name + ">";
        return "<scan" + std::to_string(uint8_t(key[1])) + ">";
    }
    if (key.size() != 1) return "<?>";
    switch (key[0]) {
    case 27: return "<esc>";
    case ' ': return "<space>";
    case '\r': return "<enter>";
    case '\b': return "<backspace>";
    case '\t': return "<tab>";
    // Names are written in angle brackets, so a typed "<" gets one too and cannot be taken for the
    // start of another.
    case '<': return "<lt>";
    default: break;
    }
    if (uint8_t(key[0]) < 32 || uint8_t(key[0]) > 126) return "<chr" + std::to_string(uint8_t(key[0])) + ">";
    return key;
}

// --- drive C: ---

fs::path Dos::hostPath(std::string_view dosPath) const {
    std::string p(dosPath);
    if (p.size() < 2 || (p[0] != 'c' && p[0] != 'C') || p[1] != ':') return {};
    p = p.substr(2);
    fs::path out = driveC_;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find_first_of("\\/", start);
        if (end == std::string::npos) end = p.size();
        // The separator after the colon yields an empty name, which is skipped, so "c:\x" and
        // "c:x" give the same path.
        std::string name = p.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        // Refused even where the path would stay inside the drive: "c:\a\..\b" gives an empty
        // path.
        if (name == "..") return {};
        // An existing entry of any case is that name; a new one is made in lower case.
        std::string chosen = toLower(name);
        std::error_code ec;
        // Below a folder that does not exist there is nothing to match, so the remaining names
        // stay in lower case: "C:\New\A.DAT" ends in new/a.dat.
        if (fs::is_directory(out, ec))
            for (const auto& entry : fs::directory_iterator(out, ec))
                if (equalsIgnoringCase(entry.path().filename().string(), name)) {
                    chosen = entry.path().filename().string();
                    break;
                }
        out /= chosen;
    }
    return out;
}

}  // namespace platform
