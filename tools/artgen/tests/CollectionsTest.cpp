// The two picture collections: every name the sky view looks up, with its
// pattern size and count, survives the .rxf writer and reader unchanged, and
// the dial and Moon art turn the way the rotated draw turns.
#include "Collections.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace art;

namespace {

fs::path SourceDir() {
    const char* src = std::getenv("CORVELA_SOURCE_DIR");
    return src ? fs::path(src) : fs::path(CORVELA_TEST_SOURCE_DIR);
}

Layout TheLayout() {
    std::string gb = rtl::Utf8ToCp936(ReadText(SourceDir() / "resources/layout/界面描述2.txt"));
    return ParseLayoutText(gb, nullptr).value();
}

std::vector<DeepSkyKind> Kinds() {
    return ReadDeepSkyKinds(ReadText(SourceDir() / "tools/artgen/messier_kinds.csv"));
}

// Built once for the whole binary: drawing everything takes a moment.
struct Built {
    std::vector<Picture> load, messia;
    TPictureCollection loadRxf, messiaRxf;
    Built() {
        load = LoadImgPictures(TheLayout());
        messia = MessiaPictures(Kinds());
        loadRxf.LoadFromBytes(ToRxf(load).Bytes(), "LoadImg.rxf");
        messiaRxf.LoadFromBytes(ToRxf(messia).Bytes(), "Messia2.rxf");
    }
};
const Built& B() {
    static Built b;
    return b;
}

uint32_t Xrgb(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Centre of the pixels a rotated draw leaves on a black surface.
QPointF DrawnCentroid(const TPictureCollectionItem& item, int pattern, int angle,
                      bool (*wanted)(uint32_t)) {
    Surface s(200, 200);
    s.fill(0);
    item.DrawRotate(s, 100, 100, item.PatternWidth(), item.PatternHeight(), pattern, angle);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (wanted(s.pixel(x, y))) sx += x - 100, sy += y - 100, n += 1;
    return n ? QPointF(sx / n, sy / n) : QPointF(0, 0);
}

} // namespace

TEST(Collections, FixedPicturesHaveTheirSizes) {
    struct Want {
        const char* name;
        int w, h, count; // h 0: any height of at least minH
        int minH;
    };
    const Want wants[] = {
        {"CloudImg", 20, 20, 1, 0}, {"StarShine", 20, 20, 7, 0},   {"StarBall", 10, 10, 8, 0},
        {"Sun", 100, 100, 1, 0},    {"BoardList", 46, 0, 8, 44},   {"Ground", 800, 600, 1, 0},
        {"Tree", 46, 0, 11, 24},    {"Panel", 800, 168, 1, 0},     {"StarBack", 112, 78, 1, 0},
        {"Stick", 24, 40, 1, 0},    {"Comp", 108, 108, 1, 0},      {"Needle", 16, 110, 1, 0},
        {"Glass", 84, 84, 1, 0},    {"StoryBack", 270, 108, 1, 0}, {"ShowBar", 620, 24, 1, 0},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        const TPictureCollectionItem& it = B().loadRxf.Find(w.name);
        EXPECT_EQ(it.PatternWidth(), w.w);
        if (w.h) {
            EXPECT_EQ(it.PatternHeight(), w.h);
        } else {
            EXPECT_GE(it.PatternHeight(), w.minH);
        }
        EXPECT_EQ(it.PatternCount(), w.count);
    }
    // The status line (about 100 bytes at 6 pixels, from x + 10) fits.
    EXPECT_GE(B().loadRxf.Find("ShowBar").Width(), 10 + 100 * 6);
    // The story panel holds 40 bytes of 6 pixels from x + 10, and 5 lines.
    EXPECT_GE(B().loadRxf.Find("StoryBack").Width(), 10 + 240);
    EXPECT_GE(B().loadRxf.Find("StoryBack").Height(), 8 + 16 * 5 + 12);
}

TEST(Collections, EveryVisibleButtonHasItsFrames) {
    Layout l = TheLayout();
    int checked = 0;
    for (const LayoutButton& b : l.buttons) {
        if (!b.visible) continue;
        SCOPED_TRACE(b.imageName);
        const TPictureCollectionItem& it = B().loadRxf.Find(b.imageName);
        EXPECT_EQ(it.PatternWidth(), b.width);
        EXPECT_EQ(it.PatternHeight(), b.height);
        EXPECT_EQ(it.PatternCount(), b.kind == 2 ? 4 : 3);
        // The looks differ from each other.
        for (int f = 1; f < it.PatternCount(); ++f) {
            bool differs = false;
            for (int y = 0; y < it.PatternHeight() && !differs; ++y)
                for (int x = 0; x < it.PatternWidth() && !differs; ++x)
                    differs = it.Pixel(x, y) != it.Pixel(f * it.PatternWidth() + x, y);
            EXPECT_TRUE(differs) << "frame " << f << " looks like frame 0";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // A visible button without artwork is refused, not drawn as a blank.
    Layout bad = l;
    bad.buttons[0].imageName = "NoSuchPicture";
    bad.buttons[0].visible = true;
    EXPECT_THROW(MakePanelPictures(bad), std::runtime_error);
}

TEST(Collections, RoundTripKeepsEveryPixel) {
    for (auto [pics, rxf] :
         {std::pair{&B().load, &B().loadRxf}, std::pair{&B().messia, &B().messiaRxf}}) {
        ASSERT_EQ(rxf->Count(), int(pics->size()));
        for (const Picture& p : *pics) {
            SCOPED_TRACE(p.name);
            const TPictureCollectionItem& it = rxf->Find(p.name);
            ASSERT_EQ(it.Width(), p.sheet.width());
            ASSERT_EQ(it.Height(), p.sheet.height());
            const uint32_t key = it.TransparentColor();
            const uint32_t keyPixel = Xrgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
            int mismatches = 0;
            for (int y = 0; y < it.Height(); ++y)
                for (int x = 0; x < it.Width(); ++x) {
                    QRgb s = p.sheet.pixel(x, y);
                    uint32_t got = it.Pixel(x, y) & 0xFFFFFF;
                    if (qAlpha(s) == 0) {
                        mismatches += got != keyPixel;
                    } else {
                        uint32_t want = s & 0xFFFFFF;
                        // Only a pixel that happened to be the key is nudged.
                        mismatches += got != want && !(want == keyPixel && got != keyPixel);
                        EXPECT_FALSE(key != 0 && got == keyPixel) << "opaque pixel has the key";
                    }
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(Collections, HoverPicturesForEveryObjectAndBody) {
    const TPictureCollection& m = B().messiaRxf;
    auto kinds = Kinds();
    EXPECT_EQ(kinds.size(), 100u);
    // When the bundled catalogue is present, its designations are ours.
    fs::path catalogue = SourceDir() / "data/sky/messier.csv";
    if (fs::exists(catalogue)) {
        std::string csv = ReadText(catalogue);
        size_t pos = csv.find('\n') + 1;
        while (pos < csv.size()) {
            size_t end = csv.find('\n', pos);
            std::string line = csv.substr(pos, end - pos);
            pos = end == std::string::npos ? csv.size() : end + 1;
            if (line.empty()) continue;
            size_t a = line.find(','), b2 = line.find(',', a + 1);
            EXPECT_GE(m.IndexOf(line.substr(a + 1, b2 - a - 1)), 0) << line;
        }
    }
    for (const DeepSkyKind& k : kinds) {
        SCOPED_TRACE(k.designation);
        const TPictureCollectionItem& it = m.Find(k.designation);
        // Drawn additively: black rim, light in the middle.
        EXPECT_EQ(it.Pixel(0, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(it.Pixel(it.Width() - 1, it.Height() - 1) & 0xFFFFFF, 0u);
        uint32_t sum = 0;
        for (int y = it.Height() / 3; y < 2 * it.Height() / 3; ++y)
            for (int x = it.Width() / 3; x < 2 * it.Width() / 3; ++x)
                sum += (it.Pixel(x, y) >> 8) & 0xFF;
        EXPECT_GT(sum, 200u * 20) << "too dark to be seen";
    }
    for (int j : {1, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(m.Find("Sun" + std::to_string(j)).PatternCount(), 1) << j;
    EXPECT_EQ(m.Find("Sun2").PatternCount(), 59);
    EXPECT_EQ(m.IndexOf("Sun11"), -1);
}

TEST(Collections, MoonPhasesWaneThenWax) {
    const TPictureCollectionItem& moon = B().messiaRxf.Find("Sun2");
    const int w = moon.PatternWidth(), h = moon.PatternHeight();
    auto litFraction = [&](int n, int side) { // side -1 left half, +1 right, 0 all
        int lit = 0, disc = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (side < 0 && x >= w / 2) continue;
                if (side > 0 && x < w / 2) continue;
                uint32_t p = moon.Pixel(n * w + x, y) & 0xFFFFFF;
                if (p == 0xFF00FF) continue;
                ++disc;
                lit += ((p >> 8) & 0xFF) > 100;
            }
        return disc ? double(lit) / disc : 0.0;
    };
    EXPECT_GT(litFraction(0, 0), 0.97) << "pattern 0 is the full Moon";
    EXPECT_LT(std::min(litFraction(29, 0), litFraction(30, 0)), 0.03) << "new near 29-30";
    for (int n = 1; n <= 29; ++n) EXPECT_LE(litFraction(n, 0), litFraction(n - 1, 0) + 0.01) << n;
    for (int n = 31; n <= 58; ++n) EXPECT_GE(litFraction(n, 0), litFraction(n - 1, 0) - 0.01) << n;
    // One axis: waning lit on the left, waxing on the right.
    EXPECT_GT(litFraction(15, -1), 0.8);
    EXPECT_LT(litFraction(15, 1), 0.2);
    EXPECT_GT(litFraction(44, 1), 0.8);
    EXPECT_LT(litFraction(44, -1), 0.2);
    // Turned by the path angle plus a quarter turn (the path level, so
    // 64), the waning Moon's lit limb stands at the top, where the layer
    // drawing the Moon itself puts it at that angle.
    auto lit = [](uint32_t p) { return ((p >> 8) & 0xFF) > 100; };
    QPointF c = DrawnCentroid(moon, 15, 64, lit);
    EXPECT_LT(c.y(), -5);
    EXPECT_NEAR(c.x(), 0, 3);
}

TEST(Collections, DialArtTurnsWithTheView) {
    const TPictureCollectionItem& comp = B().loadRxf.Find("Comp");
    // The red north point: at the bottom facing south, on the left facing
    // east, at the top facing north, on the right facing west.
    auto red = [](uint32_t p) {
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > 120 && r > 2 * g && r > 2 * b;
    };
    struct Case {
        double azimuthDeg;
        int sx, sy; // expected sign of the centroid
    };
    for (Case c : {Case{0, 0, 1}, Case{90, -1, 0}, Case{180, 0, -1}, Case{270, 1, 0}}) {
        int angle = int(std::lround(c.azimuthDeg / 360 * 256));
        QPointF at = DrawnCentroid(comp, 0, angle, red);
        SCOPED_TRACE(c.azimuthDeg);
        auto sign = [](double v) { return v > 4 ? 1 : (v < -4 ? -1 : 0); };
        EXPECT_EQ(sign(at.x()), c.sx);
        EXPECT_EQ(sign(at.y()), c.sy);
    }
    // The telescope looks left when level, up-left when raised, down-left
    // when lowered.
    const TPictureCollectionItem& glass = B().loadRxf.Find("Glass");
    auto drawn = [](uint32_t p) { return (p & 0xFFFFFF) != 0; };
    QPointF level = DrawnCentroid(glass, 0, 0, drawn);
    QPointF up = DrawnCentroid(glass, 0, int(std::lround(60.0 / 360 * 256)), drawn);
    QPointF down = DrawnCentroid(glass, 0, int(std::lround(-60.0 / 360 * 256)), drawn);
    EXPECT_LT(level.x(), -5);
    EXPECT_NEAR(level.y(), 0, 1.5);
    EXPECT_LT(up.x(), 0);
    EXPECT_LT(up.y(), -5);
    EXPECT_LT(down.x(), 0);
    EXPECT_GT(down.y(), 5);
}

TEST(Collections, GlintsAndPlanetDotsDimWithTheirPattern) {
    for (const char* name : {"StarShine", "StarBall"}) {
        SCOPED_TRACE(name);
        const TPictureCollectionItem& it = B().loadRxf.Find(name);
        const uint32_t key = it.TransparentColor();
        const uint32_t keyPixel = Xrgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
        double previous = 1e18;
        for (int n = 0; n < it.PatternCount(); ++n) {
            double light = 0;
            for (int y = 0; y < it.PatternHeight(); ++y)
                for (int x = 0; x < it.PatternWidth(); ++x) {
                    uint32_t p = it.Pixel(n * it.PatternWidth() + x, y) & 0xFFFFFF;
                    if (p != keyPixel) light += (p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF);
                }
            EXPECT_GT(light, 0) << "pattern " << n << " is empty";
            EXPECT_LT(light, previous) << "pattern " << n << " is not dimmer than the one before";
            previous = light;
        }
    }
}
