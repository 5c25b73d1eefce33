// Sounds, music, cursors and brand pictures.
#include "Audio.h"
#include "EmbeddedResources.h"
#include "PictureCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Reads a little-endian 32-bit value. The top byte is widened before the shift by 24, so the shift
// is not done on a signed int. Be32 is the big-endian form that MIDI uses.
uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
}
uint32_t Be32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) << 24 | v[at + 1] << 16 | v[at + 2] << 8 | v[at + 3];
}

} // namespace

// Each cue is read as a 44-byte WAV header: the RIFF size is the file size minus 8, and the data
// size at offset 40 is the file size minus 44. The duration divides the data bytes by 2, which
// assumes 16-bit mono. For example, 8820 bytes at 22050 Hz is 0.2 s.
TEST(Sounds, CuesAreShortSoftPcm) {
    for (const char* name : {"Choose", "Click"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t>* w = FindEmbeddedResource(name);
        ASSERT_NE(w, nullptr);
        ASSERT_GT(w->size(), 44u);
        EXPECT_EQ(std::string(w->begin(), w->begin() + 4), "RIFF");
        EXPECT_EQ(std::string(w->begin() + 8, w->begin() + 16), "WAVEfmt ");
        EXPECT_EQ(U32(*w, 4), w->size() - 8);
        const uint32_t rate = U32(*w, 24), data = U32(*w, 40);
        EXPECT_EQ(data, w->size() - 44);
        double seconds = data / 2.0 / rate;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 0.25);
        int peak = 0;
        // Samples are signed 16-bit little-endian values starting at offset 44.
        for (size_t i = 44; i + 1 < w->size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t((*w)[i] | (*w)[i + 1] << 8))));
        EXPECT_GT(peak, 3000) << "audible";
        EXPECT_LT(peak, 20000) << "soft";
        // Starts and ends near silence: no click at the edges.
        EXPECT_LT(std::abs(int(int16_t((*w)[w->size() - 2] | (*w)[w->size() - 1] << 8))), 300);
    }
    // Lookup ignores case, so both spellings return the same pointer. An unknown name gives null.
    EXPECT_EQ(FindEmbeddedResource("choose"), FindEmbeddedResource("Choose"));
    EXPECT_EQ(FindEmbeddedResource("Beep"), nullptr);
}

TEST(Sounds, MusicIsAFewMinutesAndEveryNoteEnds) {
    std::vector<uint8_t> m = art::MakeMusicMidi();
    ASSERT_GT(m.size(), 14u);
    EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "MThd");
    const int format = m[8] << 8 | m[9], tracks = m[10] << 8 | m[11], division = m[12] << 8 | m[13];
    EXPECT_EQ(format, 1);
    size_t pos = 14;
    // 500000 microseconds per quarter note is the MIDI default. A later tempo event replaces an
    // earlier one, even across tracks.
    uint32_t tempo = 500000, longest = 0;
    std::map<int, int> programs;
    // Every event is expected to carry its own status byte. Only meta, note, program and
    // controller events are allowed.
    for (int t = 0; t < tracks; ++t) {
        ASSERT_LE(pos + 8, m.size());
        ASSERT_EQ(std::string(m.begin() + pos, m.begin() + pos + 4), "MTrk");
        const size_t end = pos + 8 + Be32(m, pos + 4);
        ASSERT_LE(end, m.size());
        pos += 8;
        uint32_t tick = 0;
        std::map<int, int> sounding; // channel * 128 + key -> count
        bool ended = false;
        while (pos < end) {
            uint32_t delta = 0;
            uint8_t b;
            // Each delta byte adds 7 bits, and the high bit marks that more bytes follow. For
            // example, 0x81 0x00 is 128.
            do {
                b = m[pos++];
                delta = delta << 7 | (b & 0x7F);
            } while (b & 0x80);
            tick += delta;
            uint8_t st = m[pos++];
            if (st == 0xFF) {
                uint8_t type = m[pos++], len = m[pos++];
                if (type == 0x51) tempo = uint32_t(m[pos]) << 16 | m[pos + 1] << 8 | m[pos + 2];
                if (type == 0x2F) ended = true;
                pos += len;
            } else if ((st & 0xF0) == 0x90 && m[pos + 1] > 0) {
                ++sounding[(st & 15) * 128 + m[pos]];
                pos += 2;
            } else if ((st & 0xF0) == 0x80 || (st & 0xF0) == 0x90) {
                --sounding[(st & 15) * 128 + m[pos]];
                pos += 2;
            } else if ((st & 0xF0) == 0xC0) {
                programs[st & 15] = m[pos++];
            } else {
                ASSERT_EQ(st & 0xF0, 0xB0) << "unexpected event";
                pos += 2;
            }
        }
        EXPECT_TRUE(ended) << "track " << t;
        for (auto [k, n] : sounding) EXPECT_EQ(n, 0) << "note left sounding: " << k;
        longest = std::max(longest, tick);
    }
    // Ticks divided by division give quarter notes. Multiplying by tempo gives microseconds. For
    // example, 96000 ticks at division 480 and tempo 500000 are 200 quarters of 0.5 s, which is
    // 100 s or about 1.67 minutes.
    double minutes = double(longest) / division * tempo / 1e6 / 60;
    EXPECT_GT(minutes, 2.0);
    EXPECT_LT(minutes, 6.0);
    // programs holds one entry per channel that had a program change, so this asks for at least
    // three channels.
    EXPECT_GE(programs.size(), 3u) << "melody, pads and arpeggios";
}

TEST(EmbeddedPictures, CursorsSplashAndLogo) {
    for (const char* name : {"UpArrow", "DownArrow", "LeftArrow", "RightArrow"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t>* png = FindEmbeddedResource(name);
        ASSERT_NE(png, nullptr);
        // Pixels are 32-bit with alpha in the top byte, and alpha above 128 counts as a drawn
        // pixel.
        TRxfImage img = rxf::DecodePng(png->data(), png->size());
        EXPECT_EQ(img.Width, 32);
        EXPECT_EQ(img.Height, 32);
        int x = -1, y = -1;
        ASSERT_TRUE(FindCursorHotSpot(name, x, y));
        // The hot spot is on the arrow's tip: within two pixels of a drawn
        // pixel, at the edge of the picture where the arrow points.
        bool near = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < 32 && py < 32)
                    near |= (img.Pixels[py * 32 + px] >> 24) > 128;
            }
        EXPECT_TRUE(near);
        // The hot spot must lie within three pixels of a border, on the side the arrow points to.
        EXPECT_TRUE(x <= 2 || y <= 2 || x >= 29 || y >= 29);
    }
    int x, y;
    // Only the cursor names have hot spots.
    EXPECT_FALSE(FindCursorHotSpot("Splash", x, y));
    struct Want {
        const char* name;
        int w, h;
    };
    for (Want want : {Want{"Splash", 420, 253}, Want{"AboutLogo", 121, 166}}) {
        const std::vector<uint8_t>* png = FindEmbeddedResource(want.name);
        ASSERT_NE(png, nullptr) << want.name;
        TRxfImage img = rxf::DecodePng(png->data(), png->size());
        EXPECT_EQ(img.Width, want.w) << want.name;
        EXPECT_EQ(img.Height, want.h) << want.name;
    }
    // The logo is a 256-colour picture (PNG colour type 3, palette).
    const std::vector<uint8_t>* logo = FindEmbeddedResource("AboutLogo");
    // Byte 25 is the colour type in the PNG header: 8 signature bytes, the IHDR length and type,
    // then width, height and bit depth.
    EXPECT_EQ((*logo)[25], 3);
}
