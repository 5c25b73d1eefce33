/*
 * Tests MidiFault, which takes a whole Standard MIDI File as bytes and returns a TMidiFault, with
 * None when the file is accepted. The helpers build files from the bottom up: Track adds the
 * end-of-track event and wraps the events in an MTrk chunk, and Midi puts a header in front whose
 * track count it takes from the chunks. Patched and Joined then damage or splice the result. The
 * table test pairs each built file with the one fault it expects; the other tests use random track
 * bodies, many long tracks, and every proper prefix of a song read from the run folder.
 */
#include "MidiStructure.h"
#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

using rtl::MidiFault;
using rtl::TMidiFault;

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Lays out a chunk as its four type bytes, a 32-bit big-endian body length and the body; a
// six-byte body gets the length bytes 00 00 00 06.
Bytes Chunk(const char* type, const Bytes& body) {
    Bytes c(type, type + 4);
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back((body.size() >> shift) & 0xFF);
    Append(c, body);
    return c;
}

// Delta time 0, then meta type 0x2F with length 0: the end-of-track event.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// A track of these events and its end.
Bytes Track(Bytes events) {
    Append(events, kEnd);
    return Chunk("MTrk", events);
}

// The header chunk is 14 bytes: format at 8 and 9, track count at 10 and 11, and division at 12
// and 13, each big-endian. The table's Patched offsets rely on this layout.
Bytes Header(int format, int tracks, int division = 96) {
    return Chunk("MThd", {0, uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
                          uint8_t(division >> 8), uint8_t(division)});
}

// Counts only MTrk chunks, so a foreign chunk such as XFIH is written out but not counted as a
// track.
Bytes Midi(int format, const std::vector<Bytes>& chunks) {
    int tracks = 0;
    for (const Bytes& c : chunks)
        tracks += c.size() >= 4 && std::equal(c.begin(), c.begin() + 4, "MTrk");
    Bytes m = Header(format, tracks);
    for (const Bytes& c : chunks) Append(m, c);
    return m;
}

Bytes Format0(const Bytes& events) {
    return Midi(0, {Track(events)});
}

// Note-on for key 0x3C at time 0, then note-off 0x60 (96) ticks later, which is one beat at the
// default division of 96.
const Bytes kNote = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40};

// n events at the largest four-byte time after each other.
Bytes LatestTimes(int n) {
    Bytes events;
    for (int i = 0; i < n; ++i) Append(events, {0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x00});
    return events;
}

// n program changes, each but the first by running status.
Bytes ProgramChanges(size_t n) {
    // Only the first event carries the status byte C0; each later one is a one-tick delta and a
    // bare data byte.
    Bytes events = {0x00, 0xC0, 0x00};
    // Masking with 0x7F keeps the program below 0x80, so it is never read as a status byte.
    for (size_t i = 1; i < n; ++i) Append(events, {0x01, uint8_t(i & 0x7F)});
    return events;
}

// The file with the bytes at these places set to these values.
Bytes Patched(Bytes file, std::initializer_list<std::pair<size_t, uint8_t>> changes) {
    // at() throws std::out_of_range if a place lies past the file, so a mistyped offset fails the
    // test instead of writing out of bounds.
    for (const auto& [at, value] : changes) file.at(at) = value;
    return file;
}

// Concatenates without fixing any header, which allows headers that disagree with their chunks and
// bytes trailing after them.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) Append(all, part);
    return all;
}

} // namespace

TEST(MidiStructure, EachFaultIsFoundAndEveryRuleOfRealFilesKept) {
    // Bytes 8 to 13: format, tracks and division; 18 to 21: the first track's length.
    const Bytes one = Format0(kNote);
    // The note's events in a track chunk with no end-of-track event.
    const Bytes withoutEnd = Chunk("MTrk", kNote);
    struct Case {
        const char* what;
        Bytes file;
        TMidiFault fault;
    };
    // Offsets in the Patched cases refer to one, the single-track file. For example, byte 21 is
    // the low byte of the track length, so adding 1 makes the chunk claim one byte past the file.
    // Setting byte 9 to 1 and byte 11 to 2 declares format 1 with two tracks when only one exists.
    const Case cases[] = {
        {"one note", Format0(kNote), TMidiFault::None},
        {"a tempo track and a track of notes",
         Midi(1, {Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x03, 0x02, 'N',
                         0xE5}),
                  Track(kNote)}),
         TMidiFault::None},
        {"tracks played one after the other", Midi(2, {Track(kNote), Track(kNote)}),
         TMidiFault::None},
        {"running status, also after a meta and a system-exclusive event",
         Format0({0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64, 0x00, 0xFF, 0x01, 0x01, 'x', 0x10, 0x3C,
                  0x00, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x3E, 0x00}),
         TMidiFault::None},
        {"system-exclusive packets and an escape",
         Format0({0x00, 0xF0, 0x03, 0x43, 0x12, 0x00, 0x10, 0xF7, 0x02, 0x07, 0xF7, 0x00, 0xF7,
                  0x01, 0xF8}),
         TMidiFault::None},
        {"one-byte messages: program change, channel pressure",
         Format0({0x00, 0xC9, 0x10, 0x00, 0xD0, 0x40, 0x05, 0x30, 0x00, 0xE0, 0x00, 0x40}),
         TMidiFault::None},
        {"the largest four-byte time", Format0({0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x00}),
         TMidiFault::None},
        {"the latest time the clock counts", Format0(LatestTimes(8)), TMidiFault::None},
        {"frames and ticks a second for a division",
         Patched(one, {{12, 0xE7}, {13, 40}}), TMidiFault::None}, // 25 frames a second
        {"a longer header", Joined({Chunk("MThd", {0, 0, 0, 1, 0, 96, 0x12, 0x34}), Track(kNote)}),
         TMidiFault::None},
        {"another kind of chunk passed over", Midi(1, {Chunk("XFIH", {1, 2, 3}), Track(kNote)}),
         TMidiFault::None},
        {"bytes after the end, in the track and after it",
         Joined({Midi(0, {Chunk("MTrk", Joined({kNote, kEnd, {0x99, 0xFF, 0xFF, 0xFF, 0xFF}}))}),
                 {0x00, 0x00, 0x00}}),
         TMidiFault::None},

        // The 38 bytes that took the synthesiser backwards for ever.
        {"a text whose length has five bytes",
         Format0({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x74}),
         TMidiFault::LongNumber},
        {"a time of five bytes", Format0({0x80, 0x80, 0x80, 0x80, 0x00, 0xC0, 0x00}),
         TMidiFault::LongNumber},
        {"a track longer than the file", Patched(one, {{21, uint8_t(one[21] + 1)}}),
         TMidiFault::ChunkPastEnd},
        {"a header longer than the file", Patched(one, {{7, 0xFF}}), TMidiFault::ChunkPastEnd},
        {"fewer tracks than counted", Patched(one, {{9, 1}, {11, 2}}), TMidiFault::ChunkPastEnd},
        {"no track", Header(0, 1), TMidiFault::ChunkPastEnd},
        {"a track without its end", Midi(0, {withoutEnd}), TMidiFault::NoEndOfTrack},
        {"a track whose end is in the next track", Midi(1, {withoutEnd, Track({})}),
         TMidiFault::NoEndOfTrack},
        {"a velocity of 0x80 or more", Format0({0x00, 0x90, 0x3C, 0xC0}), TMidiFault::DataByte},
        {"a meta type of 0x80 or more", Format0({0x00, 0xFF, 0x81, 0x00}), TMidiFault::DataByte},
        {"data at a track's start", Format0({0x00, 0x3C, 0x64}), TMidiFault::NoStatus},
        {"a status from the track before",
         Midi(1, {Track({0x00, 0x90, 0x3C, 0x64}), Track({0x00, 0x3C, 0x00})}),
         TMidiFault::NoStatus},
        {"a system message", Format0({0x00, 0xF2, 0x00, 0x00}), TMidiFault::BadStatus},
        {"a note cut by the track's end", Midi(0, {Chunk("MTrk", {0x00, 0x90, 0x3C})}),
         TMidiFault::EventPastTrack},
        {"a time cut by the track's end", Midi(0, {Chunk("MTrk", {0x81})}),
         TMidiFault::EventPastTrack},
        {"a text past the track", Format0({0x00, 0xFF, 0x01, 0x20, 'a', 'b'}),
         TMidiFault::EventPastTrack},
        {"a system-exclusive message past the track", Format0({0x00, 0xF0, 0x7F, 0x7E}),
         TMidiFault::EventPastTrack},
        {"an end with data past the track", Midi(0, {Chunk("MTrk", {0x00, 0xFF, 0x2F, 0x05, 0})}),
         TMidiFault::EventPastTrack},
        {"a tempo of four bytes",
         Format0({0x00, 0xFF, 0x51, 0x04, 0x07, 0xA1, 0x20, 0x00, 0x00, 0x90, 0x3C, 0x64}),
         TMidiFault::TempoLength},
        {"a tempo of two bytes", Format0({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}),
         TMidiFault::TempoLength},
        {"a time past the clock", Format0(LatestTimes(9)), TMidiFault::TooLong},
        {"more than a million events", Format0(ProgramChanges((size_t{1} << 20) + 1)),
         TMidiFault::TooManyEvents},
        {"hundreds of tracks after a long one",
         [] {
             std::vector<Bytes> tracks = {Track(ProgramChanges(500000))};
             // Each small track holds one program change 64 ticks in and its end.
             for (int i = 0; i < 300; ++i) tracks.push_back(Track({0x40, 0xC0, 0x01}));
             // The 301 tracks need both bytes of the header count: 301 is 0x012D, so tracks >> 8
             // writes 1.
             return Midi(1, tracks);
         }(),
         TMidiFault::TooManyEvents},
        {"format 0 of two tracks", Patched(Midi(1, {Track(kNote), Track(kNote)}), {{9, 0}}),
         TMidiFault::Header},
        {"format 3", Midi(3, {Track(kNote)}), TMidiFault::Header},
        {"a division of nothing", Patched(one, {{12, 0}, {13, 0}}), TMidiFault::Header},
        {"a header of four bytes", Joined({Chunk("MThd", {0, 0, 0, 1}), Track(kNote)}),
         TMidiFault::Header},
        {"no header", Track(kNote), TMidiFault::Header},
        {"nothing", {}, TMidiFault::Header},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        // Compared as int, so a mismatch prints the two fault numbers.
        EXPECT_EQ(static_cast<int>(MidiFault(c.file)), static_cast<int>(c.fault));
    }
}

// Random bytes, some of which take the synthesiser round for ever.
TEST(MidiStructure, TracksOfRandomBytesAreDamaged) {
    // Fixed seeds make each run repeat the same 200 bodies; the failing seed is streamed with the
    // message.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        Bytes noise(4096);
        for (uint8_t& b : noise) b = random() & 0xFF;
        // The noise is the whole track body with no end event appended, and every seed must be
        // rejected.
        EXPECT_NE(MidiFault(Midi(0, {Chunk("MTrk", noise)})), TMidiFault::None) << seed;
    }
}

TEST(MidiStructure, ManyTracksOfARealSongAreKept) {
    std::vector<Bytes> tracks;
    // 64 tracks of 4000 program changes and an end each is 256064 events, and the whole file must
    // still be accepted.
    for (int i = 0; i < 64; ++i) tracks.push_back(Track(ProgramChanges(4000)));
    EXPECT_EQ(static_cast<int>(MidiFault(Midi(1, tracks))), static_cast<int>(TMidiFault::None));
}

// The song that comes with the program is whole, and any part of it is not.
TEST(MidiStructure, TheBundledSongIsWholeAndEveryCutOfItDamaged) {
    const char* run = std::getenv("CORVELA_RUN_DIR");
    // Fails here rather than build a path from a null pointer when the run folder is not set.
    ASSERT_NE(run, nullptr);
    const Bytes song = testsupport::ReadBytes(std::filesystem::path(run) / "Music.mid");
    // A size floor, so a missing or stub file cannot pass the prefix loop with only a few cuts.
    ASSERT_GT(song.size(), 1000u);
    EXPECT_EQ(static_cast<int>(MidiFault(song)), static_cast<int>(TMidiFault::None));
    // Every length from 0 to one short of the song is tried. Zero bytes is the empty file that the
    // table expects to give Header, and ASSERT stops at the first prefix that is accepted and
    // reports its length.
    for (size_t n = 0; n < song.size(); ++n)
        ASSERT_NE(MidiFault(std::span(song.data(), n)), TMidiFault::None) << n << " bytes";
}
