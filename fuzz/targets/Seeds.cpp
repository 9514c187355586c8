// The seed inputs: a few small hand-made cases for each target, then the game's own data files
// from the data folder. Each hand-made case stands for one feature of its format, so that the
// fuzzer starts from every kind of block, event and token.
#include <algorithm>
#include <fstream>
#include <initializer_list>

#include "fuzz/targets/FuzzTargets.h"
#include "platform/kits/DataDirectory.h"
#include "platform/kits/Pcx.h"

namespace fuzzing {

namespace {

namespace fs = std::filesystem;
using Buffer = std::vector<uint8_t>;

Buffer bytesOf(std::initializer_list<int> values) {
    Buffer b;
    for (int v : values) b.push_back(uint8_t(v));
    return b;
}
Buffer bytesOf(std::string_view text) { return Buffer(text.begin(), text.end()); }
void append(Buffer& to, const Buffer& more) { to.insert(to.end(), more.begin(), more.end()); }

// --- PCX ---

Buffer picture(int width, int height, int seed) {
    platform::pcx::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    // The divisor 1 + seed % 7 is the run length: seed 6 gives seven equal pixels in a row, ten
    // such runs to a line of 70, while a seed of 0 would make each pixel differ from the one
    // before.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t((i / size_t(1 + seed % 7)) * 37 + size_t(seed));  // runs and singles
    for (size_t i = 0; i < image.palette.size(); ++i) image.palette[i] = uint8_t(i * 5 + size_t(seed));
    return platform::pcx::encode(image);
}

std::vector<Seed> pcxSeeds() {
    std::vector<Seed> s = {{"1x1", picture(1, 1, 0)},
                           {"3x2-odd-width", picture(3, 2, 1)},
                           {"70x3-long-runs", picture(70, 3, 6)},
                           {"16x16", picture(16, 16, 3)}};
    Buffer cut = picture(8, 8, 2);
    // Besides its pixels the file has a 128-byte header and a 769-byte palette block, so taking
    // 800 off cannot go below zero, and the cut reaches 31 bytes into the pixel data.
    cut.resize(cut.size() - 800);  // the palette and part of the pixels lost
    s.push_back({"8x8-truncated", cut});
    Buffer header = picture(4, 4, 4);
    header.resize(128);
    s.push_back({"header-only", header});
    return s;
}

// --- font ---

std::vector<Seed> fontSeeds() {
    // An 8 x 16 cell; every glyph a few rows of its own code.
    Buffer font(4098, 0);
    font[0] = 8;
    font[1] = 16;
    // Glyph c starts at 2 + c * 16, after the two size bytes; its top two and bottom two rows stay
    // blank. row * 17 puts the row number in both halves of the byte: for 'A' (0x41), row 2 is
    // 0x41 ^ 0x22 = 0x63, at offset 1044.
    for (int c = 0; c < 256; ++c)
        for (int row = 2; row < 14; ++row) font[size_t(2 + c * 16 + row)] = uint8_t(c ^ (row * 17));
    Buffer withText = font;
    // A text record is two 16-bit coordinates, low byte first (10 and 456), two single bytes and
    // the number of letters, which agrees with the string appended next: 5 for HELLO.
    append(withText, bytesOf({10, 0, 200, 1, 252, 240, 5}));
    append(withText, bytesOf("HELLO"));
    append(withText, bytesOf({0x00, 0x80, 0xFF, 0x7F, 3, 0, 3}));  // far off the screen
    append(withText, bytesOf("abc"));
    Buffer small = font;
    small[0] = 5, small[1] = 7;
    // At one byte a row, 256 glyphs of 7 rows need 2 + 1792 bytes; 600 hold only 85 whole glyphs,
    // so the characters from code 85 up lack some or all of their rows.
    small.resize(600);
    return {{"8x16-font", font},
            {"8x16-font-and-texts", withText},
            {"5x7-short-font", small},
            {"cell-0x0", bytesOf({0, 0, 1, 2, 3})}};
}

// --- .mdi (a one-track Standard MIDI File) ---

class Tune {
public:
    // The calls append to one track and return the tune, so a chain reads in the order of the
    // file. Neither order nor completeness is checked, which lets the no-end-of-track case stop
    // after a bare status byte.
    explicit Tune(int division = 96) : division_(division) {}
    // Writes a MIDI variable-length number. The groups of seven bits are gathered lowest first,
    // then written highest first with the top bit set on all but the last: 100000 becomes 86 8D 20
    // in hex. The loop tests at its end because a delta of 0 must still take one byte.
    Tune& delta(uint32_t ticks) {
        Buffer groups;
        do {
            groups.push_back(uint8_t(ticks & 0x7F));
            ticks >>= 7;
        } while (ticks);
        for (size_t i = groups.size(); i-- > 0;) track_.push_back(uint8_t(groups[i] | (i ? 0x80 : 0)));
        return *this;
    }
    Tune& bytes(std::initializer_list<int> b) {
        for (int x : b) track_.push_back(uint8_t(x));
        return *this;
    }
    // The event has three bytes for the microseconds per quarter note, high byte first, so us may
    // be at most 0xFFFFFF; 400000 goes out as 06 1A 80.
    Tune& tempo(uint32_t us) {
        return bytes({0xFF, 0x51, 3, int(us >> 16), int(us >> 8 & 0xFF), int(us & 0xFF)});
    }
    // The sequencer-specific event of the format: FF 7F len 00 00 3F, a 16-bit command, data.
    Tune& command(int code, const Buffer& data) {
        // The length counts the five bytes before the data and is written as one byte, so data may
        // hold at most 122 bytes: from a total of 128 the top bit would announce a second length
        // byte. The 29-byte instrument gives 34.
        bytes({0xFF, 0x7F, int(5 + data.size()), 0, 0, 0x3F, code >> 8, code & 0xFF});
        track_.insert(track_.end(), data.begin(), data.end());
        return *this;
    }
    Tune& end() { return bytes({0xFF, 0x2F, 0}); }
    Buffer build() const {
        Buffer f = bytesOf({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, division_ >> 8, division_ & 0xFF});
        append(f, bytesOf({'M', 'T', 'r', 'k'}));
        // The length is taken only now, so it matches whatever was appended, with or without an
        // end event.
        const uint32_t n = uint32_t(track_.size());
        append(f, bytesOf({int(n >> 24), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)}));
        append(f, track_);
        return f;
    }

private:
    int division_;
    Buffer track_;
};

std::vector<Seed> mdiSeeds() {
    Buffer instrument(29, 0);
    instrument[0] = 0;  // voice
    for (size_t i = 1; i < instrument.size(); ++i) instrument[i] = uint8_t(i * 9);
    std::vector<Seed> s;
    // The second note ends by running status: the pair 64, 0 has no status byte, so 0x91 still
    // holds, and a velocity of 0 means note off.
    s.push_back({"notes", Tune()
                              .delta(0)
                              .bytes({0x90, 60, 100})
                              .delta(48)
                              .bytes({0x80, 60, 0})
                              .delta(0)
                              .bytes({0x91, 64, 90})
                              .delta(96)
                              .bytes({64, 0})
                              .delta(0)
                              .end()
                              .build()});
    s.push_back({"tempo-instrument-bend", Tune(120)
                                              .delta(0)
                                              .tempo(400000)
                                              .delta(0)
                                              .command(1, instrument)
                                              .delta(0)
                                              .command(3, {2})
                                              .delta(0)
                                              .bytes({0x90, 48, 127})
                                              .delta(30)
                                              .bytes({0xE0, 0, 0x50})
                                              .delta(30)
                                              .bytes({0xA0, 48, 60})
                                              .delta(30)
                                              .bytes({0xD0, 30})
                                              .delta(10)
                                              .bytes({0xB0, 7, 100, 0xC0, 5})
                                              .delta(10)
                                              .end()
                                              .build()});
    s.push_back(
        {"percussion", Tune()
                           .delta(0)
                           .command(2, {1})
                           .delta(0)
                           .bytes({0x96, 36, 100, 0x97, 38, 100, 0x98, 45, 100, 0x99, 50, 100, 0x9A, 42, 100})
                           .delta(24)
                           .bytes({0x86, 36, 0})
                           .delta(0)
                           .end()
                           .build()});
    s.push_back({"sysex-text-long-gap", Tune()
                                            .delta(0)
                                            .bytes({0xF0, 3, 1, 2, 0xF7})
                                            .delta(0)
                                            .bytes({0xFF, 0x01, 4, 't', 'e', 'x', 't'})
                                            .delta(100000)
                                            .bytes({0x90, 70, 80})
                                            .delta(1)
                                            .end()
                                            .build()});
    s.push_back({"no-end-of-track", Tune().delta(0).bytes({0x90, 60, 100}).delta(20).bytes({0x90}).build()});
    // 1194 ticks in 1000 microseconds are 1,194,000 a second, just over the 1,193,182 Hz of the
    // PC's timer chip, so one tick is shorter than one timer count.
    s.push_back({"fast-timer", Tune(1194)
                                   .delta(0)
                                   .tempo(1000)
                                   .delta(0)
                                   .bytes({0x90, 60, 100})
                                   .delta(5000)
                                   .bytes({0x80, 60, 0})
                                   .delta(0)
                                   .end()
                                   .build()});
    // Taken by position, so the order of the cases above matters. 20 bytes are the 14 of the file
    // header, the MTrk mark and two of the four length bytes.
    Buffer cut = s[1].bytes;
    cut.resize(20);
    s.push_back({"header-and-a-little", cut});
    return s;
}

// --- .voc ---

Buffer vocHeader() {
    // The 19 letters and 0x1A make 20 bytes; then come the offset of the first block, 26, which is
    // this header's own size, the version 0x010A and its check word, ~0x010A + 0x1234 = 0x1129 in
    // 16 bits, each low byte first.
    Buffer h = bytesOf("Creative Voice File");
    append(h, bytesOf({0x1A, 26, 0, 0x0A, 0x01, 0x29, 0x11}));
    return h;
}
Buffer block(int type, const Buffer& body) {
    // The 24-bit length leaves out the four bytes of type and length, which is also how shortVoice
    // reads it; a sound block of 202 bytes gives 202, 0, 0.
    const size_t n = body.size();
    Buffer b = bytesOf({type, int(n & 0xFF), int(n >> 8 & 0xFF), int(n >> 16 & 0xFF)});
    append(b, body);
    return b;
}
Buffer samples(size_t n) {
    Buffer s(n);
    for (size_t i = 0; i < n; ++i) s[i] = uint8_t(128 + ((i * 13) % 60) - 30);
    return s;
}

std::vector<Seed> vocSeeds() {
    // The first byte is not part of the voice file: fuzzVoc takes bit 0 of it as the place in
    // memory and strips it. Without the header the input goes straight on to a block.
    const auto file = [](std::initializer_list<Buffer> blocks, bool header = true, uint8_t where = 0) {
        Buffer f = {where};
        if (header) append(f, vocHeader());
        for (const Buffer& b : blocks) append(f, b);
        f.push_back(0);  // terminator
        return f;
    };
    Buffer sound = {156, 0};  // 10 kHz, unpacked
    append(sound, samples(200));
    Buffer packed = {156, 1};
    append(packed, samples(20));
    Buffer newFormat = bytesOf({0x11, 0x2B, 0, 0, 8, 1, 0, 0, 0, 0, 0, 0});  // 11,025 Hz, 8 bits, mono
    append(newFormat, samples(100));
    // The endless repeat is stopped by fuzzVoc's limits on time and transfers. The last case
    // bypasses the helper, as it must end without a terminator: it claims 0x7FFFFF bytes and has
    // five.
    return {
        {"sound", file({block(1, sound)})},
        {"sound-at-top-of-memory", file({block(1, sound)}, true, 1)},
        {"bare-chain", file({block(1, sound)}, false)},
        {"continuation-silence-marker-text",
         file({block(1, sound), block(2, samples(50)), block(3, {100, 0, 156}), block(4, {7, 0}),
               block(5, bytesOf("note")), block(1, sound)})},
        {"repeat-twice", file({block(6, {2, 0}), block(1, sound), block(7, {})})},
        {"repeat-endless", file({block(6, {0xFF, 0xFF}), block(3, {10, 0, 156}), block(7, {})})},
        {"extended-and-packed", file({block(8, {0x00, 0xA6, 0, 0}), block(1, sound), block(1, packed)})},
        {"new-format", file({block(9, newFormat)})},
        {"length-past-the-end", Buffer{0, 1, 0xFF, 0xFF, 0x7F, 156, 0, 1, 2, 3}},
    };
}

// --- the saved game: 13 records of 128 bytes, a 16-bit value at the start of each ---

Buffer savedGame(std::initializer_list<int16_t> values, size_t length, uint8_t filler = 0) {
    Buffer b(length, filler);
    size_t at = 0;
    for (int16_t v : values) {
        // A value that would not fit whole is left out: at 300 bytes those at 0, 128 and 256 go
        // in, while the fourth, at 384, is dropped. Negative values go in as two's complement, low
        // byte first: -32768 is 00 80.
        if (at + 1 < b.size()) b[at] = uint8_t(uint16_t(v) & 0xFF), b[at + 1] = uint8_t(uint16_t(v) >> 8);
        at += 128;
    }
    return b;
}

// 1538 is 12 * 128 + 2, the shortest length that holds the thirteenth value. The filler bytes show
// whether a save leaves the rest of the file alone, which playSavedGame checks.
std::vector<Seed> saveGameSeeds() {
    // marker, x, y, fuel, food, torpedos, lasers, speed, orb, ring, parchment, sound, hull
    return {
        {"a-game", savedGame({1, 370, 120, 900, 900, 35, 10, 2, 0, 0, 0, 2, 200}, 1538)},
        {"no-game", savedGame({0, 370, 120, 900, 900, 35, 10, 2, 0, 0, 0, 2, 200}, 1538)},
        {"empty", {}},
        {"short", savedGame({1, 100, 100, 5}, 300, 0xAA)},
        {"long-with-filler", savedGame({1, 200, 300, 1000, 1000, 45, 12, 5, 1, 1, 1, -1, 150}, 2500, 0x55)},
        {"at-the-derelict-with-everything",
         savedGame({1, 88, 314, 1000, 1000, 35, 10, 2, 1, 1, 1, 0, 200}, 1538)},
        {"out-of-fuel", savedGame({1, 400, 400, 1, 1, 35, 10, 2, 0, 0, 0, 1, 1}, 1538)},
        {"extremes",
         savedGame({1, -32768, 32767, -32768, 32767, -32768, 32767, -32768, 7, -1, 32767, 9, -32768}, 1538)},
    };
}

// --- the key script ---

std::vector<Seed> keyScriptSeeds() {
    return {
        {"readme", bytesOf("<space*4> <right*20> <esc> y")},
        {"named-keys",
         bytesOf("<left> <right> <up> <down> <esc> <space> <enter> <backspace> <tab> <lt> <f1> <f10> <a>")},
        {"waits", bytesOf("a <wait 5> b <wait 0>\tc\n<wait 100000000>")},
        {"mistakes", bytesOf("<left <wait> <wait x> <nokey> ab <a*x> <*3>")},
        {"repeats", bytesOf("<a*0> <b*1> <down*300> <lt*2>")},
    };
}

std::vector<Seed> recordingSeeds() {
    // Fractions have up to nine digits, down to the nanosecond; the mistakes include one with ten,
    // an "at" that goes back from 6 to 4, and an hour of 24.
    return {
        {"recorded",
         bytesOf("<version 0.1.0>\n<sound 220 7>\n<at 35 0.040990666> <space>\n<time 03:06:20.61>\n"
                 "<at 143 0.166666660> <right>\n<at 143 0.166666660> <chr7>\n<stop 380 2.324657242>\n")},
        {"quiet-seeded",
         bytesOf("<version 1.2.3>\n<sound none>\n<seed 4294967295>\n<at 1> a <wait 3> b <at 9 1> <home>\n")},
        {"mistakes", bytesOf("<at 5> <at 6> a <at 4> b <time 24:00:00.00> <sound 1G 2> <seed -1> <stop 0> "
                             "<at 1 1.0000000001>")},
        {"unclosed", bytesOf("<at 12 0.5")},
    };
}

// The inputs are kept small (scripts/fuzz.sh gives each target a -max_len near its format's own
// size), so the data files come in cut down to a few kilobytes with their format intact.
constexpr int kSeedPictureSide = 24;
constexpr size_t kSeedVoiceSamples = 1500;

// A picture's top left corner, with its whole palette.
Buffer smallPicture(const Buffer& file) {
    auto image = platform::pcx::decode(file);
    if (!image) return file;
    platform::pcx::Image small;
    small.width = std::min(image->width, kSeedPictureSide);
    small.height = std::min(image->height, kSeedPictureSide);
    small.palette = image->palette;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            small.pixels.push_back(image->pixels[size_t(y) * size_t(image->width) + size_t(x)]);
    return platform::pcx::encode(small);
}

// A voice file's header and blocks, each sound block cut to its first samples.
Buffer shortVoice(const Buffer& file) {
    // The first block's offset is in bytes 20 and 21, so the size is checked before they are read;
    // the check on the offset keeps the header copy inside the file. A file failing either goes in
    // uncut.
    if (file.size() < 26) return file;
    const size_t first = size_t(file[20] | file[21] << 8);
    if (first > file.size()) return file;
    Buffer out(file.begin(), file.begin() + ptrdiff_t(first));
    for (size_t at = first; at + 4 <= file.size() && file[at] != 0;) {
        const size_t length = size_t(file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16);
        // A block that claims more than is left is dropped and ends the walk; the blocks kept so
        // far still get their terminator.
        if (at + 4 + length > file.size()) break;
        const size_t head = file[at] == 1 ? 2 : 0;  // time constant and packing before the samples
        const size_t kept =
            file[at] == 1 || file[at] == 2 ? std::min(length, head + kSeedVoiceSamples) : length;
        // The new block has to carry the shortened length, while the walk steps by the old one: a
        // sound block of 5002 bytes is written as 2 + 1500 = 1502, and at moves on by 5006.
        out.insert(out.end(), {file[at], uint8_t(kept), uint8_t(kept >> 8), uint8_t(kept >> 16)});
        out.insert(out.end(), file.begin() + ptrdiff_t(at + 4), file.begin() + ptrdiff_t(at + 4 + kept));
        at += 4 + length;
    }
    out.push_back(0);  // the terminator
    return out;
}

// The data folder's files of the target's kind, in the form its entry takes.
std::vector<Seed> dataSeeds(std::string_view target) {
    std::vector<Seed> out;
    const fs::path& folder = dataDir();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return out;
    std::string extension = target == "font" ? ".fnt" : "." + std::string(target);
    if (target != "pcx" && target != "font" && target != "mdi" && target != "voc") return out;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && platform::toLower(entry.path().extension().string()) == extension)
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the seeds in one order.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        Buffer bytes(std::istreambuf_iterator<char>(in), {});
        if (target == "pcx") bytes = smallPicture(bytes);
        if (target == "voc") bytes = shortVoice(bytes);
        // This has to come after shortVoice, which expects the file's own header at offset 0.
        if (target == "voc") bytes.insert(bytes.begin(), 0);  // where it lies: as the game puts it
        out.push_back({"data-" + p.filename().string(), std::move(bytes)});
    }
    return out;
}

}  // namespace

std::vector<Seed> seedsFor(std::string_view target) {
    std::vector<Seed> s;
    // A name that matches none of these leaves the list empty and is not reported as an error.
    if (target == "pcx") s = pcxSeeds();
    else if (target == "font") s = fontSeeds();
    else if (target == "mdi") s = mdiSeeds();
    else if (target == "voc") s = vocSeeds();
    else if (target == "savegame") s = saveGameSeeds();
    else if (target == "keyscript") s = keyScriptSeeds();
    else if (target == "recording") s = recordingSeeds();
    for (Seed& d : dataSeeds(target)) s.push_back(std::move(d));
    return s;
}

}  // namespace fuzzing
