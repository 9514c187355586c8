// space4-tunegen: compiles a tune source (.tune, see README.md beside it) into a .mdi file, a
// one-track Standard MIDI File with the FM sequencer's own events for instruments, percussion
// mode and pitch-bend range.
//
//   space4-tunegen SOURCE.tune OUT.mdi
//
// The output depends on the source alone, byte for byte.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxTuneBytes = 65520;  // the player's buffer
constexpr int kVoices = 11;
constexpr int kRecordBytes = 28;
constexpr int kCentreBend = 8192;

// What a source may ask for. Every event takes at least two bytes of the file, so more events
// than this can never fit the player's buffer; a file's delta times stop at 28 bits; and
// repeats of bodies that make no events are counted by their passes.
constexpr size_t kMostEvents = kMaxTuneBytes / 2;
constexpr uint32_t kLongestTicks = 0x0FFFFFFF;
constexpr long kMostRepeatPasses = 1'000'000;
constexpr size_t kMostDigits = 9;
// Each level of repeats is a level of the reader's recursion; and a source, its includes with
// it, is read whole: bounded, so that no source can exhaust the stack or the memory.
constexpr int kMostNesting = 64;
constexpr size_t kMostSourceBytes = size_t(1) << 20;

// Carries a fault in the source text up to main, which prints it. The parsing code throws it with
// the bare reason, and compile puts the file and line in front.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- instruments ------------------------------------------------------------------------

// Operator fields in the order of the 13 bytes of each half of an InstrumentRecord.
struct FieldInfo {
    const char* name;
    int max;
};
constexpr FieldInfo kOperatorFields[13] = {{"ksl", 3}, {"mult", 15}, {"fb", 7},  {"ar", 15}, {"sl", 15},
                                           {"egt", 1}, {"dr", 15},   {"rr", 15}, {"tl", 63}, {"am", 1},
                                           {"vib", 1}, {"ksr", 1},   {"con", 1}};
constexpr int kWaveMax = 3;

// Bytes 0 to 12 are the first operator, 13 to 25 the second, and 26 and 27 their two waveforms.
// carrierSet remembers that a "car" line was given, which decides the operators checkFades looks
// at.
struct Instrument {
    uint8_t bytes[kRecordBytes] = {};
    bool carrierSet = false;
};

int fieldIndex(const std::string& name) {
    for (int i = 0; i < 13; ++i)
        if (name == kOperatorFields[i].name) return i;
    return -1;
}

int parseInt(const std::string& s, const std::string& what) {
    size_t used = 0;
    int v = 0;
    try {
        // Base 0 lets the prefix choose: 0x10 is 16, and a leading zero means octal, so 010 is 8.
        // The length check below then refuses trailing text such as "12x", which stoi alone would
        // accept.
        v = std::stoi(s, &used, 0);
    } catch (...) {
        throw SourceError("bad number '" + s + "' for " + what);
    }
    if (used != s.size()) throw SourceError("bad number '" + s + "' for " + what);
    return v;
}

// "mod ar=15 dr=2 ..." or "car ...": fields of one operator.
void parseOperator(Instrument& ins, int base, std::istringstream& words) {
    std::string w;
    while (words >> w) {
        size_t eq = w.find('=');
        if (eq == std::string::npos) throw SourceError("expected field=value, got '" + w + "'");
        std::string name = w.substr(0, eq);
        int value = parseInt(w.substr(eq + 1), name);
        if (name == "wave") {
            if (value < 0 || value > kWaveMax) throw SourceError("wave out of range");
            // The waveforms sit after both halves: base 0 gives byte 26 and base 13 gives byte 27.
            ins.bytes[26 + base / 13] = uint8_t(value);
            continue;
        }
        int i = fieldIndex(name);
        // con and fb are in the table but refused here, because they have to agree in both halves;
        // the "fm", "additive" and "feedback" lines write the two copies together.
        if (i < 0 || name == "con" || name == "fb")
            throw SourceError("unknown operator field '" + name + "'");
        if (value < 0 || value > kOperatorFields[i].max)
            throw SourceError("field '" + name + "' out of range");
        ins.bytes[base + i] = uint8_t(value);
    }
}

// A stopped tune leaves its notes keyed on, so every sounding operator must fade by itself:
// decaying envelope type and a release rate that moves.
void checkFades(const Instrument& ins, const std::string& name) {
    // A single-operator (drum) instrument has only its first operator; a frequency-modulated
    // one sounds through its second.
    bool fm = ins.bytes[12] != 0;
    for (int base : {0, 13}) {
        // With a carrier, the second operator is always heard and the first only in additive mode,
        // where it is not merely modulating. Without one, the first operator is all there is.
        bool sounds = ins.carrierSet ? (base == 13 || !fm) : base == 0;
        if (!sounds) continue;
        if (ins.bytes[base + 5] != 0)
            throw SourceError("instrument " + name + ": egt=1 would hold a stopped note forever");
        if (ins.bytes[base + 7] == 0 || ins.bytes[base + 6] == 0)
            throw SourceError("instrument " + name + ": a sounding operator needs dr and rr > 0");
    }
}

// --- events -----------------------------------------------------------------------------

// Events of one tick are ordered: settings first, then note-offs, then bends and volumes, then
// note-ons, so a note that ends where the next begins is released before the new attack.
enum Order { kSetting = 0, kInstrument = 1, kNoteOff = 2, kControl = 3, kNoteOn = 4 };

// bytes holds a whole MIDI event with its status byte but no delta time. writeMidi works out the
// delta times, and drops repeated status bytes, once the events are sorted.
struct Event {
    uint32_t tick;
    int order;
    int seq;  // source order, keeps the sort stable
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> seqSpecific(std::initializer_list<uint8_t> command) {
    // The length byte counts the three bytes 00 00 3F as well as the command, hence the 3: a
    // three-byte command gives a length of 6.
    std::vector<uint8_t> b = {0xFF, 0x7F, uint8_t(3 + command.size()), 0x00, 0x00, 0x3F};
    b.insert(b.end(), command);
    return b;
}

std::vector<uint8_t> tempoEvent(double bpm) {
    if (bpm < 4 || bpm > 1000) throw SourceError("tempo out of range");
    // Microseconds per quarter note in three bytes: 120 bpm gives 500,000, written 07 A1 20. The
    // lower limit of 4 bpm gives 15,000,000, which still fits in 24 bits.
    uint32_t us = uint32_t(std::lround(60'000'000.0 / bpm));
    return {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)};
}

// --- music text -------------------------------------------------------------------------

struct Tune;

// One voice's line of music, read left to right; time only moves forward.
class PartReader {
public:
    PartReader(Tune& tune, int voice) : tune_(tune), voice_(voice) {}
    void read(const std::string& text);
    // Tick at which the next note or rest starts. compile reads it to place instrument changes and
    // moves it forward on "sync".
    uint32_t time = 0;

private:
    void readFrom(const std::string& text, size_t& i, int depth);
    uint32_t readLength(const std::string& text, size_t& i);
    int readNumber(const std::string& text, size_t& i, const char* what);
    double readSigned(const std::string& text, size_t& i);
    void note(int midi, uint32_t length, bool legato, bool hasStart, double start,
              const std::vector<double>& slides);
    void emit(uint32_t tick, int order, std::vector<uint8_t> bytes);
    int bendValue(double semitones) const;

    Tune& tune_;
    int voice_;
    int octave_ = 4;
    uint32_t defaultLength_ = 0;
    int gate_ = 7;
    int velocity_ = 100;
    int transpose_ = 0;
    int bend_ = kCentreBend;    // the bend the voice has now
    uint32_t lastNoteOff_ = 0;  // where the last note's key-off stands, for ties
    // Index of that key-off in Tune::events, or -1 when there is nothing to tie. It stays right
    // because events are only appended while music is read.
    int lastNoteOffIndex_ = -1;
};

struct Tune {
    int division = 96;
    int bendRange = 1;
    std::map<std::string, Instrument> instruments;
    std::vector<Event> events;
    std::vector<PartReader> parts;
    int seq = 0;

    Tune() {
        for (int v = 0; v < kVoices; ++v) parts.emplace_back(*this, v);
    }
    void add(uint32_t tick, int order, std::vector<uint8_t> bytes) {
        if (events.size() >= kMostEvents)
            throw SourceError("the tune grows past " + std::to_string(kMaxTuneBytes) + " bytes");
        events.push_back({tick, order, seq++, std::move(bytes)});
    }
    long repeatPasses = 0;
    const Instrument& instrument(const std::string& name) const {
        auto it = instruments.find(name);
        if (it == instruments.end()) throw SourceError("unknown instrument '" + name + "'");
        return it->second;
    }
    void loadInstrument(uint32_t tick, int voice, const std::string& name) {
        const Instrument& ins = instrument(name);
        std::vector<uint8_t> b = {0xFF, 0x7F,          uint8_t(6 + kRecordBytes), 0x00, 0x00, 0x3F, 0x00,
                                  0x01, uint8_t(voice)};
        b.insert(b.end(), ins.bytes, ins.bytes + kRecordBytes);
        add(tick, kInstrument, std::move(b));
    }
};

void PartReader::emit(uint32_t tick, int order, std::vector<uint8_t> bytes) {
    tune_.add(tick, order, std::move(bytes));
}

int PartReader::bendValue(double semitones) const {
    // The centre plus a share of the bend range. With a range of 1, +0.5 gives 12288; +1 would
    // give 16384, one more than 14 bits hold, so it is clamped to 16383.
    int v = int(std::lround(kCentreBend + semitones / tune_.bendRange * kCentreBend));
    return std::clamp(v, 0, 16383);
}

void PartReader::read(const std::string& text) {
    // Done at the first read because the division can no longer change once a part has begun.
    if (defaultLength_ == 0) defaultLength_ = uint32_t(tune_.division);
    size_t i = 0;
    // Each call starts at depth 0, so a repeat must open and close within one line of the source.
    // Octave, length, gate and the other settings carry over to the next line.
    readFrom(text, i, 0);
    if (i < text.size()) throw SourceError("unmatched ']'");
}

int PartReader::readNumber(const std::string& text, size_t& i, const char* what) {
    size_t start = i;
    while (i < text.size() && std::isdigit(uint8_t(text[i]))) ++i;
    if (i == start) throw SourceError(std::string("expected a number for ") + what);
    // Nine digits stay below the largest 32-bit int, so stoi cannot overflow here.
    if (i - start > kMostDigits) throw SourceError(std::string("number too large for ") + what);
    return std::stoi(text.substr(start, i - start));
}

double PartReader::readSigned(const std::string& text, size_t& i) {
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && (std::isdigit(uint8_t(text[i])) || text[i] == '.')) ++i;
    if (i == start) throw SourceError("expected a signed number of semitones");
    // A sign with no digits gets this far and makes stod throw; compile reports that as a bad
    // number.
    return std::stod(text.substr(start, i - start));
}

// A length: a note value (4 = quarter, 8. = dotted eighth, 12 = eighth triplet) or %ticks;
// nothing means the default length.
uint32_t PartReader::readLength(const std::string& text, size_t& i) {
    uint32_t ticks;
    if (i < text.size() && text[i] == '%') {
        ++i;
        ticks = uint32_t(readNumber(text, i, "ticks"));
    } else if (i < text.size() && std::isdigit(uint8_t(text[i]))) {
        int value = readNumber(text, i, "length");
        // Ticks in a whole note. With 96 to the quarter this is 384, so 12 gives 32 ticks, while 5
        // is refused because it leaves a remainder that would make the voices drift apart.
        uint32_t whole = uint32_t(tune_.division) * 4;
        if (value <= 0 || whole % uint32_t(value) != 0)
            throw SourceError("length " + std::to_string(value) + " is not a whole number of ticks");
        ticks = whole / uint32_t(value);
    } else {
        ticks = defaultLength_;
    }
    // Each dot adds half of what was added before: a quarter of 96 becomes 144 with one dot and
    // 168 with two. An odd amount cannot be halved exactly and is refused.
    uint32_t add = ticks;
    while (i < text.size() && text[i] == '.') {
        ++i;
        if (add % 2) throw SourceError("dotted length is not a whole number of ticks");
        add /= 2;
        ticks += add;
    }
    return ticks;
}

void PartReader::note(int midi, uint32_t length, bool legato, bool hasStart, double start,
                      const std::vector<double>& slides) {
    if (midi < 0 || midi > 127) throw SourceError("note out of range");
    uint32_t sounding = legato ? length : std::max<uint32_t>(1, length * uint32_t(gate_) / 8);
    int startBend = hasStart ? bendValue(start) : kCentreBend;
    // A note starts from the centre unless it says otherwise; a bend left over from the last
    // note is put back first, at the note-on itself (the old note is already released).
    if (startBend != bend_) {
        emit(time, kControl, {uint8_t(0xE0 | voice_), uint8_t(startBend & 0x7F), uint8_t(startBend >> 7)});
        bend_ = startBend;
    }
    emit(time, kNoteOn, {uint8_t(0x90 | voice_), uint8_t(midi), uint8_t(velocity_)});
    // Slides: straight lines in semitones through the given points, spread evenly over the
    // sounding part of the note, a bend every two ticks, ending before the key-off.
    if (!slides.empty()) {
        double from = (bend_ - kCentreBend) * double(tune_.bendRange) / kCentreBend;
        uint32_t span = sounding > 1 ? sounding - 1 : 1;
        uint32_t segments = uint32_t(slides.size());
        for (uint32_t s = 0; s < segments; ++s) {
            uint32_t t0 = span * s / segments, t1 = span * (s + 1) / segments;
            double to = slides[s];
            for (uint32_t t = t0 + 2; t <= t1; t += 2) {
                double f = double(t - t0) / double(t1 - t0);
                int b = bendValue(from + (to - from) * f);
                if (b == bend_) continue;
                emit(time + t, kControl, {uint8_t(0xE0 | voice_), uint8_t(b & 0x7F), uint8_t(b >> 7)});
                bend_ = b;
            }
            int b = bendValue(to);
            if (b != bend_) {
                emit(time + t1, kControl, {uint8_t(0xE0 | voice_), uint8_t(b & 0x7F), uint8_t(b >> 7)});
                bend_ = b;
            }
            from = to;
        }
    }
    if (!legato) {
        emit(time + sounding, kNoteOff, {uint8_t(0x80 | voice_), uint8_t(midi), 0});
        lastNoteOffIndex_ = int(tune_.events.size()) - 1;
        lastNoteOff_ = time + sounding;
    } else {
        lastNoteOffIndex_ = -1;
    }
    time += length;
}

void PartReader::readFrom(const std::string& text, size_t& i, int depth) {
    static const int kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    while (i < text.size()) {
        if (time > kLongestTicks)
            throw SourceError("the music runs past " + std::to_string(kLongestTicks) + " ticks");
        char c = char(std::tolower(uint8_t(text[i])));
        if (std::isspace(uint8_t(c)) || c == '|') {
            ++i;
        } else if (c >= 'a' && c <= 'g') {
            ++i;
            int pitch = kPitchClass[c - 'a'];
            while (i < text.size() && (text[i] == '+' || text[i] == '#' || text[i] == '-'))
                pitch += text[i++] == '-' ? -1 : 1;
            uint32_t length = readLength(text, i);
            bool legato = false, hasStart = false;
            double start = 0;
            std::vector<double> slides;
            while (i < text.size() && (text[i] == '_' || text[i] == '^' || text[i] == '~')) {
                char m = text[i++];
                if (m == '_') legato = true;
                else if (m == '^') {
                    start = readSigned(text, i);
                    hasStart = true;
                } else slides.push_back(readSigned(text, i));
            }
            note(12 * (octave_ + 1) + pitch + transpose_, length, legato, hasStart, start, slides);
        } else if (c == 'n') {
            ++i;
            int midi = readNumber(text, i, "n");
            uint32_t length = defaultLength_;
            if (i < text.size() && text[i] == ',') {
                ++i;
                length = readLength(text, i);
            }
            note(midi, length, false, false, 0, {});
        } else if (c == 'r') {
            ++i;
            time += readLength(text, i);
        } else if (c == '&') {
            // Tie: the last note sounds on for this length more.
            ++i;
            uint32_t more = readLength(text, i);
            if (lastNoteOffIndex_ < 0) throw SourceError("'&' without a note to tie");
            tune_.events[size_t(lastNoteOffIndex_)].tick += more;
            time += more;
        } else if (c == 'o') {
            ++i;
            octave_ = readNumber(text, i, "o");
        } else if (c == '<') {
            ++i;
            --octave_;
        } else if (c == '>') {
            ++i;
            ++octave_;
        } else if (c == 'l') {
            ++i;
            defaultLength_ = 0;
            defaultLength_ = readLength(text, i);
            if (defaultLength_ == 0) throw SourceError("default length 0");
        } else if (c == 'q') {
            ++i;
            gate_ = readNumber(text, i, "q");
            if (gate_ < 1 || gate_ > 8) throw SourceError("q is 1 to 8");
        } else if (c == 'v') {
            ++i;
            velocity_ = readNumber(text, i, "v");
            if (velocity_ < 1 || velocity_ > 127) throw SourceError("v is 1 to 127");
        } else if (c == 'p') {
            ++i;
            int p = readNumber(text, i, "p");
            if (p > 127) throw SourceError("p is 0 to 127");
            emit(time, kControl, {uint8_t(0xD0 | voice_), uint8_t(p)});
        } else if (c == 'k') {
            ++i;
            transpose_ = int(std::lround(readSigned(text, i)));
        } else if (c == 't') {
            ++i;
            emit(time, kSetting, tempoEvent(readSigned(text, i)));
        } else if (c == '@') {
            ++i;
            size_t start = i;
            while (i < text.size() && (std::isalnum(uint8_t(text[i])) || text[i] == '_')) ++i;
            tune_.loadInstrument(time, voice_, text.substr(start, i - start));
        } else if (c == '[') {
            if (depth >= kMostNesting)
                throw SourceError("repeats nested deeper than " + std::to_string(kMostNesting));
            ++i;
            size_t body = i;
            // Read the body once to find its end, then again for every further pass.
            readFrom(text, i, depth + 1);
            if (i >= text.size() || text[i] != ']') throw SourceError("unmatched '['");
            ++i;
            int count = 2;
            if (i < text.size() && std::isdigit(uint8_t(text[i])))
                count = readNumber(text, i, "a repeat count");
            size_t after = i;
            for (int pass = 1; pass < count; ++pass) {
                if (++tune_.repeatPasses > kMostRepeatPasses)
                    throw SourceError("repeats ask for more than " + std::to_string(kMostRepeatPasses) +
                                      " passes");
                size_t j = body;
                readFrom(text, j, depth + 1);
            }
            i = after;
        } else if (c == ']') {
            if (depth == 0) throw SourceError("unmatched ']'");
            return;
        } else {
            throw SourceError(std::string("unexpected '") + text[i] + "' in music");
        }
    }
    if (depth > 0) throw SourceError("unmatched '['");
}

// --- the source file --------------------------------------------------------------------

std::string stripComment(const std::string& line) {
    size_t hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

// Lines of the source, with "include FILE" (relative to the including file unless absolute) read
// in place. The errors are the caller's to place: where() names the file and line being read.
class SourceLines {
public:
    explicit SourceLines(const std::string& path) { open(path); }
    bool next(std::string& line) {
        while (!files_.empty()) {
            File& f = files_.back();
            if (readLine(f, line)) {
                std::istringstream words(stripComment(line));
                std::string first, name;
                if (words >> first && first == "include") {
                    if (!(words >> name)) throw SourceError("include needs a file");
                    open(name.front() == '/' ? name : f.dir + name);
                    continue;
                }
                return true;
            }
            files_.pop_back();
        }
        return false;
    }
    std::string where() const {
        return files_.empty() ? std::string()
                              : files_.back().path + ":" + std::to_string(files_.back().line) + ": ";
    }

private:
    struct File {
        std::string path, dir;
        std::unique_ptr<std::ifstream> in;
        int line = 0;
    };
    void open(const std::string& path) {
        if (files_.size() > 8) throw SourceError("includes nested too deep");
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*in) throw SourceError("cannot open " + path);
        size_t slash = path.rfind('/');
        std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        files_.push_back({path, dir, std::move(in), 0});
    }
    // The next line of f, counted; false at its end. Every byte counts towards the bound.
    bool readLine(File& f, std::string& line) {
        line.clear();
        ++f.line;
        for (char c; f.in->get(c);) {
            if (++bytesRead_ > kMostSourceBytes)
                throw SourceError("the source runs past " + std::to_string(kMostSourceBytes) + " bytes");
            if (c == '\n') return true;
            line += c;
        }
        if (f.in->bad()) throw SourceError("the file cannot be read");  // a directory, a failing disk
        if (!line.empty()) return true;                                 // a last line without its newline
        --f.line;
        return false;
    }
    std::vector<File> files_;
    size_t bytesRead_ = 0;
};

Tune compile(SourceLines& source, std::string& title) {
    Tune tune;
    std::string line;
    int part = -1;  // the voice whose music the following lines continue
    Instrument* open = nullptr;
    std::string openName;
    bool started = false;  // music has begun: header settings are closed
    double tempo = 120;
    int percussion = -1;
    std::vector<std::pair<int, std::string>> loads;

    auto header = [&] {
        if (started) return;
        started = true;
        tune.add(0, kSetting, tempoEvent(tempo));
        if (percussion >= 0) tune.add(0, kSetting, seqSpecific({0x00, 0x02, uint8_t(percussion)}));
        if (tune.bendRange != 1) tune.add(0, kSetting, seqSpecific({0x00, 0x03, uint8_t(tune.bendRange)}));
        for (auto& [voice, name] : loads) tune.loadInstrument(0, voice, name);
    };

    try {
        while (source.next(line)) {
            std::string text = stripComment(line);
            std::istringstream words(text);
            std::string word;
            if (!(words >> word)) continue;
            if (open) {
                if (word == "mod" || word == "op") parseOperator(*open, 0, words);
                else if (word == "car") {
                    parseOperator(*open, 13, words);
                    open->carrierSet = true;
                } else if (word == "feedback") {
                    int fb;
                    if (!(words >> fb) || fb < 0 || fb > 7) throw SourceError("feedback is 0 to 7");
                    open->bytes[2] = open->bytes[15] = uint8_t(fb);
                } else if (word == "fm") open->bytes[12] = open->bytes[25] = 1;
                else if (word == "additive") open->bytes[12] = open->bytes[25] = 0;
                else if (word == "end") {
                    checkFades(*open, openName);
                    open = nullptr;
                } else throw SourceError("unknown instrument line '" + word + "'");
                continue;
            }
            if (word == "title") {
                std::getline(words >> std::ws, title);
            } else if (word == "division" || word == "tempo" || word == "percussion" || word == "bendrange") {
                if (started) throw SourceError(word + " belongs before the first part");
                std::string value;
                words >> value;
                if (word == "division") {
                    tune.division = parseInt(value, word);
                    if (tune.division < 24 || tune.division > 960) throw SourceError("division 24 to 960");
                } else if (word == "tempo") {
                    tempo = std::stod(value);
                } else if (word == "percussion") {
                    percussion = value == "on" ? 1 : value == "off" ? 0 : -2;
                    if (percussion < 0) throw SourceError("percussion on|off");
                } else {
                    tune.bendRange = parseInt(value, word);
                    if (tune.bendRange < 1 || tune.bendRange > 12) throw SourceError("bendrange 1 to 12");
                }
            } else if (word == "instrument") {
                if (!(words >> openName)) throw SourceError("instrument needs a name");
                open = &tune.instruments[openName];
                *open = Instrument{};
                open->bytes[12] = open->bytes[25] = 1;  // frequency modulation unless told
            } else if (word == "raw") {
                std::string name;
                words >> name;
                Instrument& ins = tune.instruments[name];
                for (int b = 0; b < kRecordBytes; ++b) {
                    std::string hex;
                    if (!(words >> hex)) throw SourceError("raw needs 28 bytes");
                    ins.bytes[b] = uint8_t(std::stoi(hex, nullptr, 16));
                }
            } else if (word == "voice") {
                int voice;
                std::string name;
                if (!(words >> voice >> name) || voice < 0 || voice >= kVoices)
                    throw SourceError("voice N NAME, N 0 to 10");
                tune.instrument(name);
                if (started) tune.loadInstrument(tune.parts[size_t(voice)].time, voice, name);
                else loads.emplace_back(voice, name);
            } else if (word == "part") {
                header();
                if (!(words >> part) || part < 0 || part >= kVoices) throw SourceError("part 0 to 10");
                std::string rest;
                std::getline(words, rest);
                tune.parts[size_t(part)].read(rest);
            } else if (word == "sync") {
                // Every part catches up with the longest, so the next section starts together.
                header();
                uint32_t latest = 0;
                for (const PartReader& p : tune.parts) latest = std::max(latest, p.time);
                for (PartReader& p : tune.parts) p.time = latest;
            } else {
                if (part < 0) throw SourceError("music before any part");
                tune.parts[size_t(part)].read(text);
            }
        }
        if (open) throw SourceError("instrument " + openName + " has no end");
        header();
    } catch (const SourceError& e) {
        throw SourceError(source.where() + e.what());
    } catch (const std::logic_error&) {  // a number std::stoi or std::stod could not read
        throw SourceError(source.where() + "bad number");
    }
    return tune;
}

// MIDI's variable-length number: seven bits a byte, highest group first, with the top bit set on
// all but the last. 200 becomes 81 48, and zero is a single 00 byte. Five groups are enough for 32
// bits.
void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(uint8_t(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

std::vector<uint8_t> writeMidi(Tune& tune, const std::string& title) {
    std::stable_sort(tune.events.begin(), tune.events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    std::vector<uint8_t> track;
    if (!title.empty()) {
        track.push_back(0);
        track.insert(track.end(), {0xFF, 0x03});
        putVarLen(track, uint32_t(title.size()));
        track.insert(track.end(), title.begin(), title.end());
    }
    uint32_t now = 0;
    uint8_t running = 0;
    for (const Event& e : tune.events) {
        putVarLen(track, e.tick - now);
        now = e.tick;
        uint8_t status = e.bytes[0];
        if (status < 0xF0 && status == running) {
            track.insert(track.end(), e.bytes.begin() + 1, e.bytes.end());
        } else {
            track.insert(track.end(), e.bytes.begin(), e.bytes.end());
            running = status < 0xF0 ? status : 0;
        }
    }
    uint32_t last = now;
    for (const PartReader& p : tune.parts) last = std::max(last, p.time);
    putVarLen(track, last - now);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(tune.division >> 8), uint8_t(tune.division)};
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    uint32_t n = uint32_t(track.size());
    for (int s = 24; s >= 0; s -= 8) file.push_back(uint8_t(n >> s));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: space4-tunegen SOURCE.tune OUT.mdi\n";
        return 2;
    }
    try {
        SourceLines source(argv[1]);
        std::string title;
        Tune tune = compile(source, title);
        std::vector<uint8_t> file = writeMidi(tune, title);
        // Measured on the finished file, headers included, and before the output is opened, so a
        // tune that fails leaves an existing file untouched.
        if (file.size() > kMaxTuneBytes)
            throw SourceError(std::string(argv[1]) + ": tune is " + std::to_string(file.size()) +
                              " bytes, above 65,520");
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!out) throw SourceError(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
