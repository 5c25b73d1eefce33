// The structure of a standard MIDI file, checked before its bytes go to the
// sound library's synthesiser. Its reader trusts them: a length of more than
// four bytes comes out negative and sends it backwards over the same events
// for ever, a track without its end is read on into what follows, and every
// event is kept in memory. The check walks the file as that reader does and
// names the first fault it meets.
#pragma once

#include <cstdint>
#include <span>

namespace rtl {

enum class TMidiFault {
    None,
    // No header chunk of six bytes or more, or a format, number of tracks
    // or time division that cannot be played.
    Header,
    // A chunk longer than the rest of the file, or fewer tracks than the
    // header counts.
    ChunkPastEnd,
    // A variable-length number of more than four bytes.
    LongNumber,
    // An event, or its data, beyond the end of its track.
    EventPastTrack,
    // A data byte of 0x80 or more in a channel message.
    DataByte,
    // Data bytes at the start of a track, with no status for them to repeat.
    NoStatus,
    // A system message (0xF1 to 0xFE but for 0xF7), which has no place in a file.
    BadStatus,
    // A tempo whose length is not three bytes.
    TempoLength,
    // A track that ends without its end-of-track event.
    NoEndOfTrack,
    // More events than the synthesiser is given room and time for.
    TooManyEvents,
    // An event later than the synthesiser's clock can count.
    TooLong,
};

// The first fault of the file's structure, None when it has none. Trailing
// bytes after the tracks the header counts are not read (nor by the
// synthesiser); chunks of other kinds between the tracks are passed over.
TMidiFault MidiFault(std::span<const uint8_t> file);

} // namespace rtl
