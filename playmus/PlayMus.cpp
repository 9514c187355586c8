// The .mdi sequencer. The tune is read where it lies, one event after another; every read is
// bounded by the tune's length, and a track whose data run out (no end-of-track event, or an
// event, a length or a delta cut short by the end of the file) ends there as though its end
// event stood at that point. Delta times are unsigned 32-bit; gaps longer than the 16-bit
// countdown are counted down in pieces, so they keep their length.
#include "playmus/PlayMus.h"

#include <algorithm>

namespace playmus {

namespace {

constexpr int16_t kVoices = 11;
constexpr int16_t kEndOfTrack = 0x2F;  // runningStatus once the track's end has been met
constexpr uint32_t kTrackEndedTime = 0x7FFFFFFF;
constexpr int kMaxVarLenBytes = 11;         // a well-formed quantity has at most 4
constexpr int32_t kDefaultTempo = 500'000;  // microseconds per quarter note: 120 a minute
// The countdown is a signed 16-bit count of timer ticks; longer gaps are counted in pieces.
constexpr uint32_t kMaxCountdown = 32767;
// Microseconds per quarter note become timer input clocks per tick through 1194 clocks a
// millisecond (the 8253 runs at 1,193.18); a count beyond the divisor's range is held at the
// slowest rate that still leaves a multiple of 16.
constexpr int32_t kClocksPerMillisecond = 1194;
constexpr int32_t kMaxTimerCount = 65535;
constexpr int32_t kSlowestTimerCount = 65520;

// The sequencer-specific events of this format: FF 7F len, 00 00 3F, a 16-bit command.
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaSequencerSpecific = 0x7F;
constexpr uint16_t kCommandInstrument = 1;  // voice, 28-byte InstrumentRecord
constexpr uint16_t kCommandPercussion = 2;  // mode: 0 melodic, else percussion
constexpr uint16_t kCommandBendRange = 3;   // semitones
constexpr uint32_t kInstrumentBytes = 28;
// "MThd", its length, format, tracks and division.
constexpr uint32_t kHeaderBytes = 14;

enum ChannelKind {
    NoteOff,
    NoteOn,
    KeyPressure,
    ControlChange,
    ProgramChange,
    ChannelPressure,
    PitchBend,
    SystemOther
};

}  // namespace

const char* tuneFault(const uint8_t* tune, uint32_t length) {
    // A file too short for the header's fields is refused like a malformed one.
    if (!tune || length < kHeaderBytes) return "shorter than a tune's header";
    if (int16_t(uint16_t(tune[10] << 8 | tune[11])) > 1) return "more than one track";
    return nullptr;
}

PlayMus::PlayMus(fmaccess::FmLayer& fm, platform::TimeTrap& trap) : fm_(fm), trap_(trap) {}

int16_t PlayMus::musicInit(int16_t background) {
    int16_t r = fm_.fmInit(-1);
    if (!musicReady_ && r == 0) {
        trap_.trapInstall(1, background);
        musicReady_ = true;
    }
    return r;
}

int16_t PlayMus::musicPlay(const uint8_t* tune, uint32_t length) {
    if (!musicReady_) return 0;
    tune_ = tune;
    length_ = tune ? length : 0;
    musicState_ = 0;  // a tune already playing stops advancing
    // A firing of the old tune's countdown that no pollPoint has served yet belongs to that
    // tune; left standing, it would play the new tune's second batch with its first.
    trap_.clearMusicEvent();
    int16_t unused = 0;
    trap_.trapCheck(unused);
    if (!parseMusicHeader()) return 0;
    handlingOn_ = true;
    startSequencer();
    return musicState_;
}

void PlayMus::stopMusic() {
    if (musicReady_) {
        haltSequencer();
        trap_.trapInstall(0, 0);
        musicReady_ = false;
    }
    handlingOn_ = false;
}

void PlayMus::pollPoint() {
    if (!trap_.musicEventRaised()) return;
    if (!handlingOn_) {
        trap_.clearMusicEvent();  // handling off drops the event
        return;
    }
    if (inHandler_) return;  // served once the running handler is done
    trap_.clearMusicEvent();
    inHandler_ = true;
    musicEventHandler();
    inHandler_ = false;
}

void PlayMus::musicEventHandler() {
    int16_t count = 0;
    if (trap_.trapCheck(count) != 1 || musicState_ != 1) return;
    if (ticksPending_ > 0) {
        // A long gap is still being counted: no event is due yet, only the next piece.
        trap_.trapAddCountdown(armDelay(ticksPending_));
        return;
    }
    processEvents();
}

bool PlayMus::parseMusicHeader() {
    for (int16_t voice = 0; voice < kVoices; ++voice) {
        fm_.fmSetVolume(voice, 0);
        fm_.fmNoteOff(voice);
    }
    lastEventTime = 0;
    ranOut_ = false;
    ticksPending_ = 0;

    if (tuneFault(tune_, length_)) return false;
    auto be16 = [&](uint32_t at) { return uint16_t(tune_[at] << 8 | tune_[at + 1]); };
    uint32_t headerLength = uint32_t(be16(4)) << 16 | be16(6);
    ticksPerQuarter = int16_t(be16(12));

    // The track chunk's own length is not used to end the reading; the file's end is.
    trackStart = uint32_t(std::min<uint64_t>(16ull + headerLength, length_));
    readPos = trackStart;
    eventTime = readVarLen();
    runningStatus = byteAt(readPos);  // stays unread: the first event starts here
    return true;
}

void PlayMus::startSequencer() {
    endOfTrack = false;
    setTempo(ticksPerQuarter, kDefaultTempo);
    int16_t delay = processEvents();
    trap_.trapSetCountdown(delay);
    // A tune whose first batch already held its end has stopped (and put the timer back);
    // marking it as playing would leave it "playing" with nothing left to count down.
    musicState_ = endOfTrack ? 0 : 1;
}

int16_t PlayMus::processEvents() {
    uint32_t d = 0;
    do {
        if (readPos >= length_) ranOut_ = true;
        if (!ranOut_) {
            uint8_t b = tune_[readPos];
            if (b >= 0x80) {
                runningStatus = b;
                ++readPos;
            }
            if (runningStatus == 0xF0 || runningStatus == 0xF7)
                skip(readVarLen());  // system exclusive: its count, then the bytes
            else if (runningStatus == 0xFF) handleMeta();
            else handleChannelEvent();
        }
        d = readDelta();
    } while (d == 0 && !endOfTrack);

    int16_t delay = armDelay(d);
    if (firstBatchDone) trap_.trapAddCountdown(delay);
    else firstBatchDone = true;  // the caller sets the countdown
    return delay;
}

uint32_t PlayMus::readDelta() {
    if (runningStatus != kEndOfTrack) {
        uint32_t delta = readVarLen();
        if (!ranOut_) {
            eventTime += delta;
            uint32_t d = eventTime - lastEventTime;
            lastEventTime = eventTime;
            return d;
        }
        // The data ran out before an end-of-track event: the tune ends here as if it had one.
        runningStatus = kEndOfTrack;
    }
    eventTime = kTrackEndedTime;
    endOfTrack = true;
    haltSequencer();
    return 0;
}

void PlayMus::handleMeta() {
    if (!have(1)) return;
    switch (tune_[readPos]) {
    case kMetaEndOfTrack:
        // Back on the FFh, so that reading on would meet the end again.
        runningStatus = kEndOfTrack;
        --readPos;
        break;
    case kMetaTempo: {
        // The length byte is taken to be 3 without looking.
        if (!have(5)) return;
        int32_t tempo = tune_[readPos + 2] << 16 | tune_[readPos + 3] << 8 | tune_[readPos + 4];
        readPos += 5;
        setTempo(ticksPerQuarter, tempo);
        break;
    }
    case kMetaSequencerSpecific: {
        ++readPos;
        uint32_t length = readVarLen();
        if (ranOut_) return;
        if (uint64_t(readPos) + 5 <= length_ && tune_[readPos] == 0x00 && tune_[readPos + 1] == 0x00 &&
            tune_[readPos + 2] == 0x3F)
            handleSeqSpecific(readPos);
        skip(length);
        break;
    }
    default:
        ++readPos;
        skip(readVarLen());
        break;
    }
}

void PlayMus::handleSeqSpecific(uint32_t data) {
    // data: the event's first byte (the 00 00 3F tag); the command's own data follow at + 5.
    // Like the length of the event, the data are not checked against it, only against the
    // end of the tune.
    uint16_t command = uint16_t(tune_[data + 3] << 8 | tune_[data + 4]);
    uint64_t args = uint64_t(data) + 5;
    switch (command) {
    case kCommandInstrument:
        if (args + 1 + kInstrumentBytes <= length_) fm_.fmLoadInstrument(tune_[args], tune_ + args + 1);
        break;
    case kCommandPercussion:
        if (args < length_) fm_.fmSetPercussion(tune_[args]);
        break;
    case kCommandBendRange:
        if (args < length_) fm_.fmSetBendRange(tune_[args]);
        break;
    default: break;
    }
}

void PlayMus::handleChannelEvent() {
    int kind = (runningStatus >> 4) & 7;
    int16_t voice = int16_t(runningStatus & 15);
    uint32_t size = (kind == ProgramChange || kind == ChannelPressure) ? 1 : 2;
    if (!have(size)) return;
    // Channel n is FM voice n; channels 11 to 15 have no voice and are passed over.
    if (voice <= 10) {
        uint8_t d1 = tune_[readPos];
        uint8_t d2 = size > 1 ? tune_[readPos + 1] : 0;
        switch (kind) {
        case NoteOff: fm_.fmNoteOff(voice); break;
        case NoteOn: musicNoteOn(voice, d1, d2); break;
        case KeyPressure: fm_.fmSetVolume(voice, d2); break;
        case ChannelPressure: fm_.fmSetVolume(voice, d1); break;
        case PitchBend: fm_.fmPitchBend(voice, int16_t(d2 * 128 + d1)); break;
        default: break;  // control and program changes, the other system statuses
        }
    }
    readPos += size;
}

void PlayMus::musicNoteOn(int16_t voice, int16_t note, int16_t velocity) {
    if (velocity != 0) {
        fm_.fmSetVolume(voice, velocity);
        fm_.fmNoteOn(voice, note);
    } else {
        fm_.fmNoteOff(voice);
    }
}

void PlayMus::setTempo(int16_t division, int32_t tempo) {
    uint16_t rate = 0;
    if (division != 0) {
        int32_t count = tempo / 1000 * kClocksPerMillisecond / division;
        if (count > kMaxTimerCount) count = kSlowestTimerCount;
        rate = uint16_t(count);
    }
    trap_.trapSetRate(rate);  // one timer interrupt is now one tick of the tune
}

void PlayMus::haltSequencer() {
    musicState_ = 0;
    trap_.trapSetRate(0);
}

uint32_t PlayMus::readVarLen() {
    // Seven bits a byte, most significant first; bit 7 marks a byte that is not the last.
    uint32_t value = 0;
    for (int i = 0; i < kMaxVarLenBytes; ++i) {
        if (!have(1)) return 0;
        uint8_t b = tune_[readPos++];
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0) break;
    }
    return value;
}

bool PlayMus::have(uint32_t bytes) {
    if (ranOut_) return false;
    if (uint64_t(readPos) + bytes > length_) {
        ranOut_ = true;
        return false;
    }
    return true;
}

void PlayMus::skip(uint32_t bytes) {
    if (have(bytes)) readPos += bytes;
    else readPos = length_;
}

int16_t PlayMus::armDelay(uint32_t ticks) {
    // A gap longer than the countdown holds is counted in pieces of at most 32,767 ticks; the
    // handler counts down the rest before the next event is read, so the gap keeps its length.
    uint32_t piece = std::min(ticks, kMaxCountdown);
    ticksPending_ = ticks - piece;
    return int16_t(piece);
}

}  // namespace playmus
