/*
 * Synthesizes two short cue sounds and one piece of music as ready-to-write file bytes. The cues
 * fill a double sample buffer from decaying sine partials or filtered noise, soften both ends with
 * Edges, then pack it with Wav as 16-bit mono PCM. The music collects events in Track objects at
 * absolute ticks. chunk then sorts each track and turns the ticks into delta times. MakeMusicMidi
 * walks a fixed form of sections, one chord per bar, and concatenates a header with six track
 * chunks. Every random-seeming value comes from a fixed seed, so each run gives identical bytes.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace art {
namespace {

// The sample rate shared by the header fields and every time-to-sample conversion.
constexpr int kRate = 22050;

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// Writes a 44-byte little-endian RIFF header, then the samples. data is the byte count at two
// bytes per sample.
std::vector<uint8_t> Wav(const std::vector<double>& s) {
    std::vector<uint8_t> v;
    const uint32_t data = uint32_t(s.size() * 2);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: the 36 header bytes that follow, plus the
    // data.
    Put32(v, 36 + data);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1); // PCM
    Put16(v, 1); // mono
    Put32(v, kRate);
    // Byte rate and, two fields later, block align: one channel of two-byte samples gives kRate *
    // 2 and 2.
    Put32(v, kRate * 2);
    Put16(v, 2);
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, data);
    // Samples are clamped to [-1, 1] before scaling, so overloud values saturate rather than wrap:
    // 0.5 becomes 16384.
    for (double x : s) Put16(v, uint16_t(int16_t(std::lround(std::clamp(x, -1.0, 1.0) * 32767))));
    return v;
}

// Gentle fade at both ends so no sound starts or stops with a click.
void Edges(std::vector<double>& s, double inMs, double outMs) {
    // Fade lengths in samples, truncated: 2 ms gives 44 samples.
    size_t in = size_t(kRate * inMs / 1000), out = size_t(kRate * outMs / 1000);
    // Linear ramps: the first and the last sample each become exactly 0. A length of 0 skips its
    // loop, so no division by zero happens.
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= double(i) / in;
    for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= double(i) / out;
}

} // namespace

std::vector<uint8_t> MakeChooseWav() {
    // A soft glassy "tink": two sine partials with a quick decay.
    const int n = kRate * 110 / 1000;
    // 22050 * 110 / 1000 in integer arithmetic gives 2425 samples.
    std::vector<double> s(n);
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Decay with a 28 ms time constant. The highest partial gets a second, 10 ms factor so it
        // dies first. The peak sum, 0.20 * 1.47 = 0.294, stays far from clipping.
        double env = std::exp(-t / 0.028);
        s[i] = 0.20 * env *
               (std::sin(2 * M_PI * 1568 * t) + 0.35 * std::sin(2 * M_PI * 2349 * t) +
                0.12 * std::sin(2 * M_PI * 3136 * t) * std::exp(-t / 0.01));
    }
    Edges(s, 2, 20);
    return Wav(s);
}

std::vector<uint8_t> MakeClickWav() {
    // A muted wooden tap: a short filtered noise burst over a low knock.
    const int n = kRate * 80 / 1000;
    // 1764 samples, 80 ms.
    std::vector<double> s(n);
    // A fixed seed for the linear congruential noise, so the click is identical every run.
    uint32_t r = 12345;
    double lp = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        r = r * 1664525u + 1013904223u;
        // The state read as signed gives noise in [-1, 1).
        double noise = (int32_t(r) / 2147483648.0);
        // One-pole low-pass: each step moves lp 35% of the way toward the new noise value, which
        // dulls the hiss.
        lp += 0.35 * (noise - lp);
        double knock = std::sin(2 * M_PI * 620 * t) * std::exp(-t / 0.012) +
                       0.5 * std::sin(2 * M_PI * 1240 * t + 0.4) * std::exp(-t / 0.006);
        // The noise dies within a few milliseconds and the knock carries the rest. The peak is at
        // most 0.32 * 1.5 + 0.25 = 0.73.
        s[i] = 0.32 * knock + 0.25 * lp * std::exp(-t / 0.003);
    }
    Edges(s, 0.7, 25);
    return Wav(s);
}

// ------------------------------------------------------------------ MIDI

namespace {

// One MIDI event at an absolute tick. Its bytes are written after the delta time, as they are.
struct Ev {
    uint32_t tick;
    int order; // note-offs before note-ons at the same tick
    std::vector<uint8_t> bytes;
};

class Track {
public:
    void add(uint32_t tick, int order, std::vector<uint8_t> b) {
        ev_.push_back({tick, order, std::move(b)});
    }
    // The channel goes in the low nibble of the status byte. Velocity is kept at 1 or more,
    // because a note-on with velocity 0 counts as a note-off in MIDI.
    void note(int ch, uint32_t tick, uint32_t len, int key, int vel) {
        add(tick, 1, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(std::clamp(vel, 1, 127))});
        add(tick + len, 0, {uint8_t(0x80 | ch), uint8_t(key), 0});
    }
    std::vector<uint8_t> chunk(uint32_t endTick) {
        // The sort is stable, so events with the same tick and order keep their insertion order;
        // setup's program change stays ahead of its controllers.
        std::stable_sort(ev_.begin(), ev_.end(), [](const Ev& a, const Ev& b) {
            return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
        });
        std::vector<uint8_t> d;
        uint32_t now = 0;
        for (const Ev& e : ev_) {
            Vlq(d, e.tick - now);
            now = e.tick;
            d.insert(d.end(), e.bytes.begin(), e.bytes.end());
        }
        // Pads the track to endTick before the end-of-track meta event. An event already past
        // endTick, such as a last note-off, gets a zero delta instead.
        Vlq(d, endTick > now ? endTick - now : 0);
        d.insert(d.end(), {0xFF, 0x2F, 0x00});
        std::vector<uint8_t> c = {'M', 'T', 'r', 'k'};
        // The chunk length is written big-endian, unlike the WAV fields.
        for (int i = 3; i >= 0; --i) c.push_back(uint8_t(d.size() >> (8 * i)));
        c.insert(c.end(), d.begin(), d.end());
        return c;
    }
    // Variable-length quantity: 7-bit groups, most significant first, with the high bit set on all
    // but the last. 200 becomes 0x81 0x48. A 32-bit value needs at most 5 bytes.
    static void Vlq(std::vector<uint8_t>& d, uint32_t v) {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = v & 0x7F;
        while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
        while (n) d.push_back(buf[--n]);
    }
    // A meta event: 0xFF, the type, the text length as a VLQ, then the raw text bytes.
    void meta(uint32_t tick, uint8_t type, const std::string& text) {
        std::vector<uint8_t> b = {0xFF, type};
        std::vector<uint8_t> len;
        Vlq(len, uint32_t(text.size()));
        b.insert(b.end(), len.begin(), len.end());
        b.insert(b.end(), text.begin(), text.end());
        add(tick, 0, b);
    }
    // Program change, then controllers 7, 91, 93 and 10 carry volume, reverb, chorus and pan, all
    // at tick 0.
    void setup(int ch, int program, int volume, int reverb, int chorus, int pan) {
        add(0, 0, {uint8_t(0xC0 | ch), uint8_t(program)});
        add(0, 0, {uint8_t(0xB0 | ch), 7, uint8_t(volume)});
        add(0, 0, {uint8_t(0xB0 | ch), 91, uint8_t(reverb)});
        add(0, 0, {uint8_t(0xB0 | ch), 93, uint8_t(chorus)});
        add(0, 0, {uint8_t(0xB0 | ch), 10, uint8_t(pan)});
    }

private:
    std::vector<Ev> ev_;
};

// One bar's harmony: a bass key and four pad keys. The arpeggio also builds on the pad keys.
struct Chord {
    int bass;
    int pad[4];
};

// D major, voiced close in the middle register.
const Chord kD7{38, {54, 57, 61, 62}}, kBm7{35, {57, 59, 62, 66}}, kG7{43, {55, 59, 62, 66}},
    kAsus{45, {57, 62, 64, 69}}, kA{45, {57, 61, 64, 69}}, kFsm7{42, {54, 57, 61, 64}},
    kEm7{40, {55, 59, 62, 64}};

// Melody: (MIDI key or 0 for a rest, length in eighths); 8 eighths a bar.
using Phrase = std::vector<std::pair<int, int>>;
// Each phrase's lengths add up to 64 eighths, 8 bars, which matches the 8 chords of the sections
// that use it.
const Phrase kMelodyA = {{69, 4}, {66, 2}, {64, 2}, {62, 2}, {66, 2}, {71, 4}, {69, 3}, {67, 1},
                         {66, 2}, {62, 2}, {64, 6}, {0, 2},  {69, 2}, {71, 2}, {73, 2}, {74, 2},
                         {73, 4}, {69, 4}, {71, 3}, {69, 1}, {67, 2}, {66, 2}, {64, 6}, {0, 2}};
const Phrase kMelodyB = {{67, 2}, {71, 2}, {74, 4}, {73, 3}, {71, 1}, {69, 4}, {69, 2},
                         {73, 2}, {76, 4}, {74, 6}, {0, 2},  {71, 2}, {74, 2}, {78, 3},
                         {76, 1}, {74, 4}, {71, 4}, {69, 4}, {71, 2}, {73, 2}, {69, 8}};

} // namespace

std::vector<uint8_t> MakeMusicMidi() {
    // 480 ticks a quarter note, the same value written into the header's division. This gives 1920
    // ticks a bar and 240 ticks an eighth.
    const uint32_t q = 480, bar = 4 * q, e8 = q / 2;
    const std::vector<Chord> intro = {kD7, kBm7, kG7, kAsus};
    const std::vector<Chord> a = {kD7, kBm7, kG7, kAsus, kD7, kFsm7, kG7, kAsus};
    const std::vector<Chord> b = {kEm7, kA, kFsm7, kBm7, kG7, kEm7, kAsus, kA};
    const std::vector<Chord> outro = {kG7, kA, kD7, kAsus};
    struct Section {
        const std::vector<Chord>* chords;
        const Phrase* melody;
        int voice; // 0 none, 1 flute, 2 vibraphone
    };
    // 4 + 8 + 8 + 8 + 8 + 8 + 4 = 48 bars, 192 beats, about 2.9 minutes at the set tempo.
    const std::vector<Section> form = {{&intro, nullptr, 0}, {&a, &kMelodyA, 1}, {&b, &kMelodyB, 1},
                                       {&a, &kMelodyA, 2},   {&b, &kMelodyB, 2}, {&a, &kMelodyA, 1},
                                       {&outro, nullptr, 0}};
    Track tempo, pad, arp, flute, vib, bass;
    tempo.meta(0, 0x03, "Qorvane night sky");
    tempo.add(0, 0, {0xFF, 0x51, 0x03, 0x0D, 0xDF, 0x23}); // 66 beats a minute
    tempo.add(0, 0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    pad.setup(0, 89, 78, 100, 60, 64);  // warm pad
    arp.setup(1, 46, 70, 90, 20, 76);   // harp
    flute.setup(2, 73, 84, 90, 10, 56); // flute
    vib.setup(3, 11, 76, 96, 20, 70);   // vibraphone
    bass.setup(4, 32, 72, 70, 0, 64);   // acoustic bass
    uint32_t t = 0;
    uint32_t hum = 7;
    // A fixed-seed humanizer, called in a fixed order. It returns a whole number in [-span, span]:
    // span 3 gives one of 7 values.
    auto jitter = [&](int span) {
        hum = hum * 1103515245u + 12345u;
        return int((hum >> 16) % (2 * span + 1)) - span;
    };
    const int arpPattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (const Section& s : form) {
        uint32_t start = t;
        for (const Chord& c : *s.chords) {
            // Pad notes stop 10 ticks short of the bar, so a key repeated in the next chord is
            // struck again.
            for (int k : c.pad) pad.note(0, t, bar - 10, k, 44 + jitter(3));
            // The root sounds for three beats, then the fifth above it (+7) for the fourth beat.
            bass.note(4, t, q * 3 - 20, c.bass, 58 + jitter(3));
            bass.note(4, t + 3 * q, q - 20, c.bass + 7, 46 + jitter(3));
            const int tones[5] = {c.pad[0] + 12, c.pad[1] + 12, c.pad[2] + 12, c.pad[3] + 12,
                                  c.pad[0] + 24};
            // Eight eighths walk up and down the tones, each held two eighths so neighbours
            // overlap. The downbeat is accented, 58 against 46.
            for (int i = 0; i < 8; ++i)
                arp.note(1, t + i * e8, e8 * 2, tones[arpPattern[i]],
                         (i == 0 ? 58 : 46) + jitter(4));
            t += bar;
        }
        if (s.melody) {
            // The melody restarts at the section's first tick, because t already moved past the
            // chords. A key of 0 is a rest and only advances m.
            uint32_t m = start;
            for (auto [key, len] : *s.melody) {
                if (key) {
                    if (s.voice == 1)
                        flute.note(2, m, len * e8 - 30, key, 70 + jitter(5));
                    else
                        vib.note(3, m, len * e8, key + 12, 62 + jitter(5));
                }
                m += len * e8;
            }
        }
    }
    // Every track is padded to this tick, 48 * 1920 = 92160, so all tracks end together.
    const uint32_t end = t;
    // Header: length 6, format 1, 6 tracks, then the division q, high byte first.
    std::vector<uint8_t> file = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 6, uint8_t(q >> 8), uint8_t(q & 0xFF)};
    // The tempo track goes first. The track order here must match the track count of 6 in the
    // header.
    for (Track* tr : {&tempo, &pad, &arp, &flute, &vib, &bass}) {
        auto c = tr->chunk(end);
        file.insert(file.end(), c.begin(), c.end());
    }
    return file;
}

} // namespace art
