#include "MidiStructure.h"

#include <cstring>

namespace rtl {

namespace {

// The synthesiser keeps each event in a list node of 16 bytes (32 with the
// allocator's own) while it reads the file, then in an array of 8 bytes: a
// million events hold about 40 MiB. A long orchestral song has some hundred
// thousand.
constexpr uint32_t kMaxEvents = uint32_t{1} << 20;
// It merges each track into those before it by walking their events from
// the start, one cache miss after another: a track costs the events of all
// tracks before it. 128 tracks of 2,048 events each take an eighth of a
// second; a thousand tracks of 256 events, at eight times this, two seconds.
constexpr uint64_t kMaxMergeSteps = uint64_t{1} << 24;
// Its clock of ticks is a signed 32-bit number.
constexpr uint64_t kMaxTime = 0x7FFFFFFF;

uint32_t Big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

int16_t Big16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] << 8 | p[1]);
}

// The bytes of one track, read from the start.
class TTrack {
public:
    explicit TTrack(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ == bytes_.size(); }

    TMidiFault Byte(uint8_t& b) {
        if (AtEnd()) return TMidiFault::EventPastTrack;
        b = bytes_[at_++];
        return TMidiFault::None;
    }

    TMidiFault Data(uint8_t& b) {
        const TMidiFault f = Byte(b);
        return f == TMidiFault::None && b >= 0x80 ? TMidiFault::DataByte : f;
    }

    // Seven bits a byte, high bits first, while the top bit is set.
    TMidiFault Number(uint32_t& n) {
        n = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (const TMidiFault f = Byte(b); f != TMidiFault::None) return f;
            n = n << 7 | (b & 0x7F);
            if (b < 0x80) return TMidiFault::None;
        }
        return TMidiFault::LongNumber;
    }

    // A length, then that many bytes passed over.
    TMidiFault SkipCounted() {
        uint32_t n = 0;
        if (const TMidiFault f = Number(n); f != TMidiFault::None) return f;
        if (n > bytes_.size() - at_) return TMidiFault::EventPastTrack;
        at_ += n;
        return TMidiFault::None;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

#define CORVELA_MIDI_TRY(step)                                                                     \
    if (const TMidiFault f_ = (step); f_ != TMidiFault::None) return f_

// The events of a track up to its end-of-track event; time is the clock
// going in and coming out, events the count of all tracks so far.
TMidiFault WalkTrack(std::span<const uint8_t> bytes, uint64_t& time, uint32_t& events) {
    TTrack track(bytes);
    uint8_t status = 0; // none yet: running status needs one
    for (;;) {
        if (track.AtEnd()) return TMidiFault::NoEndOfTrack;
        uint32_t delta = 0;
        CORVELA_MIDI_TRY(track.Number(delta));
        time += delta;
        if (time > kMaxTime) return TMidiFault::TooLong;
        if (++events > kMaxEvents) return TMidiFault::TooManyEvents;
        uint8_t b = 0;
        CORVELA_MIDI_TRY(track.Byte(b));
        if (b == 0xFF) {
            uint8_t type = 0;
            CORVELA_MIDI_TRY(track.Data(type));
            if (type == 0x51) {
                // The synthesiser takes three bytes, whatever the length says.
                uint32_t length = 0;
                CORVELA_MIDI_TRY(track.Number(length));
                if (length != 3) return TMidiFault::TempoLength;
                for (int i = 0; i < 3; ++i) CORVELA_MIDI_TRY(track.Byte(b));
                continue;
            }
            CORVELA_MIDI_TRY(track.SkipCounted());
            // What follows the end in the track's length is passed over.
            if (type == 0x2F) return TMidiFault::None;
        } else if (b == 0xF0 || b == 0xF7) {
            CORVELA_MIDI_TRY(track.SkipCounted());
        } else if (b > 0xF0) {
            return TMidiFault::BadStatus;
        } else {
            // A meta or system-exclusive event between does not end the
            // running status, for the synthesiser either.
            if (b >= 0x80) {
                status = b;
                CORVELA_MIDI_TRY(track.Data(b));
            } else if (status == 0) {
                return TMidiFault::NoStatus;
            }
            const uint8_t kind = status >> 4;
            if (kind != 0xC && kind != 0xD) CORVELA_MIDI_TRY(track.Data(b));
        }
    }
}

} // namespace

TMidiFault MidiFault(std::span<const uint8_t> file) {
    if (file.size() < 8 || std::memcmp(file.data(), "MThd", 4) != 0) return TMidiFault::Header;
    const uint32_t headerLength = Big32(file.data() + 4);
    if (headerLength < 6) return TMidiFault::Header;
    if (headerLength > file.size() - 8) return TMidiFault::ChunkPastEnd;
    // Signed 16-bit numbers, as the synthesiser reads them.
    const int16_t format = Big16(file.data() + 8);
    const int16_t tracks = Big16(file.data() + 10);
    const int16_t division = Big16(file.data() + 12);
    if (format < 0 || format > 2 || tracks < 1 || (format == 0 && tracks != 1))
        return TMidiFault::Header;
    // Frames a second times ticks a frame, or ticks a quarter note; it
    // divides by this.
    const int ticks = division < 0 ? -(division / 256) * (division & 0xFF) : division;
    if (ticks == 0) return TMidiFault::Header;

    size_t at = 8 + size_t{headerLength};
    uint32_t events = 0;
    uint64_t mergeSteps = 0;
    uint64_t time = 0;
    for (int found = 0; found < tracks;) {
        if (file.size() - at < 8) return TMidiFault::ChunkPastEnd;
        const uint32_t length = Big32(file.data() + at + 4);
        if (length > file.size() - at - 8) return TMidiFault::ChunkPastEnd;
        const bool isTrack = std::memcmp(file.data() + at, "MTrk", 4) == 0;
        const std::span<const uint8_t> body = file.subspan(at + 8, length);
        at += 8 + size_t{length};
        if (!isTrack) continue;
        ++found;
        mergeSteps += events;
        if (mergeSteps > kMaxMergeSteps) return TMidiFault::TooManyEvents;
        // Format 2 plays its tracks one after the other, on one clock.
        if (format != 2) time = 0;
        CORVELA_MIDI_TRY(WalkTrack(body, time, events));
    }
    return TMidiFault::None;
}

#undef CORVELA_MIDI_TRY

} // namespace rtl
