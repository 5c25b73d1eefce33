// Hover pictures: the Messier objects by kind, the Sun and planets, and the
// Moon in 59 phases. All on black: the sky view adds them onto the sky
// (the Moon is turned into place instead, so its dark side is left out).
#include "Artwork.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace art {

// Parses the deep-sky table one line at a time. Blank lines, lines starting with '#' and a header
// starting with "designation" are skipped, and a trailing carriage return is dropped. The first
// five comma-separated cells become designation, kind, axis ratio, angle in degrees and size;
// extra cells are ignored. Fewer than five cells throws std::runtime_error, and a non-numeric
// number cell makes std::stod throw.
std::vector<DeepSkyKind> ReadDeepSkyKinds(const std::string& csvText) {
    std::vector<DeepSkyKind> out;
    std::istringstream in(csvText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line.rfind("designation", 0) == 0) continue;
        std::vector<std::string> f;
        std::stringstream ls(line);
        std::string cell;
        while (std::getline(ls, cell, ',')) f.push_back(cell);
        if (f.size() < 5) throw std::runtime_error("deep-sky kinds: short line: " + line);
        DeepSkyKind k;
        k.designation = f[0];
        k.kind = f[1];
        k.axisRatio = std::stod(f[2]);
        k.angleDeg = std::stod(f[3]);
        k.size = std::stod(f[4]);
        out.push_back(k);
    }
    return out;
}

namespace {

// Side in pixels of every deep-sky picture; each painter centres on kDso / 2 and scales its radius
// from k.size, so with size 1 a galaxy's major radius of 36 pixels nearly reaches the 40-pixel
// half width.
constexpr int kDso = 80;

// Linear light per channel; values may exceed 1 and are only compressed when LightField::image
// tone-maps them.
struct Rgbf {
    double r = 0, g = 0, b = 0;
};

// Accumulates light in floating point, then tone-maps to 8 bits so bright
// cores saturate gently instead of clipping flat.
class LightField {
public:
    // The buffer starts all zero and is row-major, indexed y * w + x; light is only summed in, so
    // several painters can draw into the same field one after another.
    LightField(int w, int h) : w_(w), h_(h), px_(size_t(w) * h) {}
    // Coordinates outside the field are dropped without error, which lets star() and the painters
    // spill past the edges without their own checks.
    void add(int x, int y, double r, double g, double b) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Rgbf& p = px_[size_t(y) * w_ + x];
        p.r += r;
        p.g += g;
        p.b += b;
    }
    // Splats a round Gaussian spot with peak bright centred on (cx, cy), pixel centres lying at
    // +0.5. The box reaches ceil(3 sigma + 1) pixels each way: for the default sigma 0.55 that is
    // 3, a 7 by 7 block covering the spot to about three sigma.
    void star(double cx, double cy, double bright, Rgbf c, double sigma = 0.55) {
        int rad = int(std::ceil(sigma * 3 + 1));
        for (int y = int(cy) - rad; y <= int(cy) + rad; ++y)
            for (int x = int(cx) - rad; x <= int(cx) + rad; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                double k = bright * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
                add(x, y, c.r * k, c.g * k, c.b * k);
            }
    }
    // Tone-maps each channel as 255 * (1 - exp(-v * exposure)), treating negative sums as 0: v = 1
    // at exposure 1.1 gives int(255 * 0.667) = 170, and large v approaches 255 without a hard
    // clip. Alpha is always opaque.
    QImage image(double exposure) const {
        QImage img(w_, h_, QImage::Format_ARGB32);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Rgbf& p = px_[size_t(y) * w_ + x];
                auto tone = [&](double v) {
                    return int(255 * (1 - std::exp(-std::max(0.0, v) * exposure)));
                };
                img.setPixel(x, y, qRgb(tone(p.r), tone(p.g), tone(p.b)));
            }
        return img;
    }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    int w_, h_;
    std::vector<Rgbf> px_;
};

// Folds the designation bytes into a 32-bit seed by an XOR-then-multiply step per byte, so a given
// designation always yields the same random stream and noise seeds, and the pictures come out the
// same on each run.
uint32_t SeedOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Paints E, S, SB, S0 and Irr galaxies. Each pixel is rotated by angleDeg and scaled so that r = 1
// lies R pixels out on the major axis and R * q on the minor; q is floored at 0.08 to keep that
// division bounded. Light is a bulge plus a disc (spirals and irregulars), a lens envelope (S0) or
// a smooth envelope (E). The draws come in a fixed order from the designation-seeded rng, so
// reordering them changes every galaxy.
void Galaxy(LightField& L, const DeepSkyKind& k, Rng& rng) {
    const double c = kDso / 2.0, R = 36 * k.size, q = std::max(0.08, k.axisRatio);
    const double a = k.angleDeg * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const bool spiral = k.kind == "S" || k.kind == "SB";
    const bool barred = k.kind == "SB";
    const bool lens = k.kind == "S0";
    const bool irregular = k.kind == "Irr";
    const bool sombrero = k.designation == "M104"; // huge bulge, dark lane
    const double bulge = k.kind == "E" ? 1.0 : (lens ? 0.55 : (sombrero ? 1.1 : 0.3));
    const uint32_t seed = SeedOf(k.designation);
    // Pitch sets how tightly the arms wind (0.28 to 0.40) and phase0 turns the whole pattern; both
    // are drawn before the pixel loop.
    const double pitch = 0.28 + 0.12 * rng.uniform(), phase0 = rng.range(0, 2 * M_PI);
    for (int y = 0; y < kDso; ++y)
        for (int x = 0; x < kDso; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c;
            // Into the galaxy's own plane: major axis along u.
            double u = (dx * ca + dy * sa) / R, v = (-dx * sa + dy * ca) / (R * q);
            double r = std::hypot(u, v);
            // Filaments only appear within a narrow box: |u| < 0.35 along the major axis and |v| *
            // q < 0.55, which is the minor-axis offset in units of R.
            if (irregular && std::abs(u) < 0.35 && std::abs(v) * q < 0.55) {
                // Red filaments blown out along the minor axis.
                double fil = std::pow(FractalNoise(x * 0.3, y * 0.3, seed + 5, 3), 3);
                double k2 = 1.4 * fil * std::exp(-std::abs(u) * 6) *
                            std::max(0.0, 1 - std::abs(v) * q / 0.55);
                L.add(x, y, k2, 0.18 * k2, 0.25 * k2);
            }
            // Bulge (de Vaucouleurs-like), round-ish even when tilted.
            double vb = (-dx * sa + dy * ca) / (R * std::max(q, 0.55));
            double rb = std::hypot(u, vb);
            // Pixels beyond both the disc's fade zone (r > 1.3) and the bulge (rb > 1) get nothing
            // more; filament light above has already been added. The bulge's minor scale uses at
            // least 0.55 R, so a steep disc keeps a fatter bulge.
            if (r > 1.3 && rb > 1.0) continue;
            // Disc light stays full to r = 1, then ramps linearly to 0 at r = 1.3; at r = 1.15 it
            // is 0.5.
            double fade = r < 1 ? 1 : std::max(0.0, 1 - (r - 1) / 0.3);
            double lb = sombrero ? 1.5 * std::exp(-3.6 * std::pow(rb + 0.001, 0.6) + 0.8)
                                 : bulge * 2.2 * std::exp(-7.5 * std::pow(rb + 0.001, 0.5) + 2.2);
            // Forces the bulge to zero at rb = 1. For an E galaxy at rb = 0.25: 2.2 * exp(-7.5 *
            // 0.501 + 2.2) is about 0.46, times 0.75 gives about 0.35.
            lb *= std::clamp(1.0 - rb, 0.0, 1.0);
            Rgbf col{1.0 * lb, 0.86 * lb, 0.62 * lb};
            if (!lens && k.kind != "E") {
                double disc = 0.9 * std::exp(-r * 3.2);
                double arm = 1;
                if (spiral) {
                    double th = std::atan2(v, u);
                    // A two-armed logarithmic spiral: along an arm the angle grows with ln(r) /
                    // pitch, and the + 0.05 keeps the log finite at the centre. Cubing (1 + s) / 2
                    // keeps the arms narrow, so arm runs from 0.35 between arms to 1.75 on them.
                    double s = std::cos(2 * (th - std::log(r + 0.05) / pitch - phase0));
                    arm = 0.35 + 1.4 * std::pow((1 + s) / 2, 3);
                    // Inside r < 0.35 a barred spiral swaps the arm pattern for a bar along the
                    // major axis: 2.2 within |v| < 0.07, 0.4 elsewhere.
                    if (barred && r < 0.35) arm = std::abs(v) < 0.07 ? 2.2 : 0.4;
                    arm *= 0.8 + 0.4 * FractalNoise(x * 0.25, y * 0.25, seed, 3);
                }
                if (irregular) arm = 0.5 + 1.2 * FractalNoise(x * 0.18, y * 0.18, seed, 4);
                double ld = disc * arm * fade;
                col.r += 0.62 * ld;
                col.g += 0.72 * ld;
                col.b += 1.0 * ld;
                // Dust lane along the near side of a steep disc.
                if (q < 0.42) {
                    // Only discs with q < 0.42 get a lane: a Gaussian stripe offset to v = -0.12
                    // with width 0.09, cut at r = 0.95. M104 uses a wider stripe nearer the middle
                    // reaching r = 1.05. keep darkens the whole pixel, bulge included, by up to 80
                    // percent, or 92 for M104.
                    double lane = std::exp(-std::pow((v + 0.12) / 0.09, 2)) * (r < 0.95 ? 1 : 0);
                    if (sombrero)
                        lane = std::exp(-std::pow((v + 0.05) / 0.12, 2)) * (r < 1.05 ? 1 : 0);
                    double keep = 1 - (sombrero ? 0.92 : 0.8) * lane;
                    col.r *= keep;
                    col.g *= keep;
                    col.b *= keep;
                }
            } else if (lens) {
                // S0: an arm-free lens envelope falling off as exp(-2.6 r), with no dust lane.
                double ld = 0.8 * std::exp(-r * 2.6) * fade;
                col.r += 0.9 * ld;
                col.g += 0.85 * ld;
                col.b += 0.8 * ld;
            } else {
                // E: a smooth warm envelope added on top of the bulge.
                double le = 0.7 * std::exp(-r * 2.8) * fade;
                col.r += le;
                col.g += 0.88 * le;
                col.b += 0.7 * le;
            }
            L.add(x, y, col.r, col.g, col.b);
        }
    // Star-forming knots along the arms.
    if (k.kind == "S" || k.kind == "SB") {
        // Each knot is placed in the galaxy plane at 0.25 to 0.9 of R with a random angle, then
        // mapped back to pixels by the inverse rotation, x = c + R(u cos a - v q sin a), so knots
        // land on the tilted disc ellipse.
        for (int i = 0; i < 26; ++i) {
            double t = rng.range(0.25, 0.9), th = rng.range(0, 2 * M_PI);
            double u = t * std::cos(th), v = t * std::sin(th);
            double x = c + R * (u * ca - v * q * sa), y = c + R * (u * sa + v * q * ca);
            L.star(x, y, rng.range(0.2, 0.5), {1.0, 0.55, 0.8}, 0.6);
        }
    }
}

// Paints a globular: a smooth core whose brightness halves at d = rc (1.4 / 2 = 0.7), with rc =
// 4.5 * size + 1.5 pixels. Then 900 stars go out to radius |gauss| * 2.4 rc, one in five pushed
// 2.2 times further as a halo. warm tilts each star from yellow-orange toward white.
void Globular(LightField& L, const DeepSkyKind& k, Rng& rng) {
    const double c = kDso / 2.0, rc = 4.5 * k.size + 1.5;
    for (int y = 0; y < kDso; ++y)
        for (int x = 0; x < kDso; ++x) {
            double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            double g = 1.4 / (1 + std::pow(d / rc, 2.2));
            L.add(x, y, g, 0.92 * g, 0.72 * g);
        }
    for (int i = 0; i < 900; ++i) {
        const double spread = std::abs(rng.gauss());
        const double halo = rng.uniform() < 0.2 ? 2.2 : 1;
        double r = spread * rc * 2.4 * halo;
        double th = rng.range(0, 2 * M_PI);
        double warm = rng.uniform();
        L.star(c + r * std::cos(th), c + r * std::sin(th), rng.range(0.3, 1.3),
               {1.0, 0.85 + 0.1 * warm, 0.6 + 0.35 * warm}, 0.5);
    }
}

void OpenCluster(LightField& L, const DeepSkyKind& k, Rng& rng, bool reflection) {
    const double c = kDso / 2.0, R = 30 * k.size;
    if (reflection) {
        const uint32_t seed = SeedOf(k.designation);
        for (int y = 0; y < kDso; ++y)
            for (int x = 0; x < kDso; ++x) {
                double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / R;
                double n = FractalNoise(x * 0.08, y * 0.08, seed, 4);
                double g = 0.55 * std::pow(n, 2.5) * std::max(0.0, 1 - d * 0.8);
                L.add(x, y, 0.4 * g, 0.6 * g, 1.3 * g);
            }
    }
    int n = 30 + int(70 * k.size);
    for (int i = 0; i < n; ++i) {
        double r = R * std::sqrt(rng.uniform()), th = rng.range(0, 2 * M_PI);
        double b = std::pow(rng.uniform(), 3) * 3.5 + 0.25;
        bool orange = rng.uniform() < 0.12;
        Rgbf col = orange ? Rgbf{1.0, 0.72, 0.42} : Rgbf{0.72, 0.84, 1.0};
        L.star(c + r * std::cos(th), c + r * std::sin(th), b, col, b > 2 ? 0.8 : 0.55);
    }
}

// Paints a planetary nebula as an elliptical shell peaking at r = 0.72 with width 0.2, plus a
// central glow within 0.6. Red is scaled 1.3 outside r = 0.7 and 0.6 inside, so the rim reads red
// and the middle green-blue. For M27 the shell follows |sin| of the in-plane angle instead,
// brightest across the minor axis, giving two lobes. Noise modulates every pixel, and a faint
// central star comes last.
void Planetary(LightField& L, const DeepSkyKind& k, Rng& rng) {
    const double c = kDso / 2.0, R = 26 * k.size, q = k.axisRatio;
    const double a = k.angleDeg * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const bool dumbbell = k.designation == "M27";
    for (int y = 0; y < kDso; ++y)
        for (int x = 0; x < kDso; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c;
            double u = (dx * ca + dy * sa) / R, v = (-dx * sa + dy * ca) / (R * q);
            double r = std::hypot(u, v);
            double shell = std::exp(-std::pow((r - 0.72) / 0.2, 2));
            double inner = 0.55 * std::exp(-std::pow(r / 0.6, 2));
            if (dumbbell) {
                // Two lobes across the waist.
                double th = std::atan2(v, u);
                double lobe = std::pow(std::abs(std::sin(th)), 1.5);
                shell = (0.3 + 0.9 * lobe) * std::exp(-std::pow(r / 0.9, 4));
                inner = 0.25 * std::exp(-std::pow(r / 0.5, 2));
            }
            double n = 0.75 + 0.5 * ValueNoise(x * 0.3, y * 0.3, SeedOf(k.designation));
            L.add(x, y, (0.9 * shell * (r > 0.7 ? 1.3 : 0.6)) * n, (0.7 * shell + 1.0 * inner) * n,
                  (0.6 * shell + 0.95 * inner) * n);
        }
    L.star(c, c, 0.9, {0.9, 0.95, 1.0}, 0.5);
    (void)rng;
}

// Paints diffuse (DN) and reflection (RN) nebulae within r <= 1.25. Noise raised to 2.2 under a
// Gaussian gives the cloud, and a tight Gaussian gives the core. Where a second noise exceeds
// 0.62, light drops by 5 times the excess, floored at 0.1: dust 0.72 keeps 0.5. DN is
// red-dominated, with the core adding green and blue; RN is blue. 40 stars follow inside 0.9 R.
void Emission(LightField& L, const DeepSkyKind& k, Rng& rng, bool reflection) {
    const double c = kDso / 2.0, R = 34 * k.size, q = k.axisRatio;
    const double a = k.angleDeg * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const uint32_t seed = SeedOf(k.designation);
    for (int y = 0; y < kDso; ++y)
        for (int x = 0; x < kDso; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c;
            double u = (dx * ca + dy * sa) / R, v = (-dx * sa + dy * ca) / (R * q);
            double r = std::hypot(u, v);
            if (r > 1.25) continue;
            double n = FractalNoise(x * 0.06 + 3, y * 0.06, seed, 5);
            double cloud = std::pow(n, 2.2) * std::exp(-r * r * 1.6) * 2.2;
            double core = 1.2 * std::exp(-r * r * 14);
            // Dark lanes where a second noise runs high.
            double dust = FractalNoise(x * 0.09, y * 0.09 + 7, seed + 17, 4);
            double keep = dust > 0.62 ? std::max(0.1, 1 - (dust - 0.62) * 5) : 1;
            double e = (cloud + core) * keep;
            if (reflection)
                L.add(x, y, 0.35 * e, 0.55 * e, 1.2 * e);
            else
                L.add(x, y, 1.25 * e, 0.32 * e + 0.5 * core, 0.55 * e + 0.45 * core);
        }
    for (int i = 0; i < 40; ++i) {
        double r = R * std::sqrt(rng.uniform()) * 0.9, th = rng.range(0, 2 * M_PI);
        L.star(c + r * std::cos(th), c + r * q * std::sin(th), rng.range(0.2, 1.6),
               {0.85, 0.9, 1.0}, 0.55);
    }
}

// Paints a supernova remnant. ridge = 1 - |2n - 1| is 1 where the noise crosses 0.5, and the
// eighth power thins it to filaments: ridge 0.9 gives 0.43, 0.7 gives 0.06. exp(-(r/0.85)^6) keeps
// them flat-topped, then cuts them off near the rim. A soft bluish glow fills the inside.
void Remnant(LightField& L, const DeepSkyKind& k) {
    const double c = kDso / 2.0, R = 30 * k.size, q = k.axisRatio;
    const double a = k.angleDeg * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const uint32_t seed = SeedOf(k.designation);
    for (int y = 0; y < kDso; ++y)
        for (int x = 0; x < kDso; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c;
            double u = (dx * ca + dy * sa) / R, v = (-dx * sa + dy * ca) / (R * q);
            double r = std::hypot(u, v);
            if (r > 1.2) continue;
            double ridge = 1 - std::abs(2 * FractalNoise(x * 0.22, y * 0.22, seed, 4) - 1);
            double fil = std::pow(ridge, 8) * std::exp(-std::pow(r / 0.85, 6)) * 1.5;
            double glow = 0.6 * std::exp(-r * r * 3);
            L.add(x, y, 1.3 * fil + 0.45 * glow, 0.5 * fil + 0.55 * glow, 0.2 * fil + 0.9 * glow);
        }
}

// Paints a star cloud by rejection. Each of 2200 random points is kept with probability density
// times 1.8. The density falls linearly to 0 at distance R on an ellipse flattened vertically by
// the 1.6 factor.
void StarCloud(LightField& L, const DeepSkyKind& k, Rng& rng) {
    const double c = kDso / 2.0, R = 36 * k.size;
    const uint32_t seed = SeedOf(k.designation);
    for (int i = 0; i < 2200; ++i) {
        double x = rng.range(0, kDso), y = rng.range(0, kDso);
        double d = std::hypot(x - c, (y - c) * 1.6) / R;
        double dens = FractalNoise(x * 0.07, y * 0.07, seed, 3) * std::max(0.0, 1 - d);
        if (rng.uniform() > dens * 1.8) continue;
        double w = rng.uniform();
        L.star(x, y, rng.range(0.15, 0.9), {1.0, 0.85 + 0.15 * w, 0.65 + 0.35 * w}, 0.45);
    }
}

// Builds one 80-pixel deep-sky picture. The rng and noise are seeded from the designation, the
// kind string picks the painter, and an unknown kind throws std::runtime_error. The field is then
// tone-mapped at exposure 1.1.
QImage DeepSkyPicture(const DeepSkyKind& k) {
    LightField L(kDso, kDso);
    Rng rng(SeedOf(k.designation));
    const std::string& kind = k.kind;
    if (kind == "E" || kind == "S" || kind == "SB" || kind == "S0" || kind == "Irr")
        Galaxy(L, k, rng);
    else if (kind == "GC")
        Globular(L, k, rng);
    else if (kind == "OC")
        OpenCluster(L, k, rng, false);
    else if (kind == "OCR")
        OpenCluster(L, k, rng, true);
    else if (kind == "PN")
        Planetary(L, k, rng);
    else if (kind == "DN")
        Emission(L, k, rng, false);
    else if (kind == "RN")
        Emission(L, k, rng, true);
    else if (kind == "SNR")
        Remnant(L, k);
    else if (kind == "SC")
        StarCloud(L, k, rng);
    else
        throw std::runtime_error("unknown deep-sky kind " + kind + " for " + k.designation);
    QImage img = L.image(1.1);
    // Clear the rim so the stretched picture never shows a hard square edge.
    for (int y = 0; y < kDso; ++y)
        for (int x = 0; x < kDso; ++x) {
            // Chebyshev distance from the centre: f is 1 from three pixels inside the square edge
            // inward and falls to (40 - 39.5) / 3 = 0.17 on the outermost row and column.
            double d = std::max(std::abs(x + 0.5 - kDso / 2.0), std::abs(y + 0.5 - kDso / 2.0));
            double f = std::clamp((kDso / 2.0 - d) / 3.0, 0.0, 1.0);
            QRgb o = img.pixel(x, y);
            img.setPixel(x, y, qRgb(int(qRed(o) * f), int(qGreen(o) * f), int(qBlue(o) * f)));
        }
    return img;
}

// ---------------------------------------------------------- Sun and planets

struct Body {
    const char* name;
    double radius;
    QColor base;
};

// Returns 1 with the unit surface normal when (dx, dy) lies within radius r, and 0 otherwise
// without touching the outputs; nz = sqrt(1 - d2) points toward the viewer.
double Sphere(double dx, double dy, double r, double& nx, double& ny, double& nz) {
    double d2 = (dx * dx + dy * dy) / (r * r);
    if (d2 > 1) return 0;
    nx = dx / r;
    ny = dy / r;
    nz = std::sqrt(1 - d2);
    return 1;
}

// Draws the Sun (body 1) or a planet into a 64-pixel light field; 3 to 9 are Mercury to Neptune,
// and any other number is Pluto. shade samples each pixel 3 by 3 and divides dy by obl, so obl < 1
// flattens the ball. It lights the surface colour with 0.25 ambient plus 0.9 of a diffuse term,
// and the result is tone-mapped at exposure 1.6.
QImage PlanetPicture(int body) {
    const int S = 64;
    LightField L(S, S);
    const double c = S / 2.0;
    const int samples = 3;
    auto shade = [&](auto&& surface, double r, double obl) {
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                Rgbf acc;
                for (int sy = 0; sy < samples; ++sy)
                    for (int sx = 0; sx < samples; ++sx) {
                        double dx = x + (sx + 0.5) / samples - c;
                        double dy = (y + (sy + 0.5) / samples - c) / obl;
                        double nx, ny, nz;
                        if (!Sphere(dx, dy, r, nx, ny, nz)) continue;
                        // Lit from the upper left, a little from the front.
                        double lit = std::max(0.0, -0.45 * nx - 0.35 * ny + 0.82 * nz);
                        Rgbf s = surface(nx, ny, nz);
                        // Dividing by the nine subsamples averages them; subsamples off the ball
                        // add nothing, which softens the rim.
                        double k = (0.25 + 0.9 * lit) / (samples * samples);
                        acc.r += s.r * k;
                        acc.g += s.g * k;
                        acc.b += s.b * k;
                    }
                L.add(x, y, acc.r, acc.g, acc.b);
            }
    };
    switch (body) {
    case 1: { // the Sun: bright disc, darker limb, a few spots, corona
        // Sun: disc radius 18, with the corona beyond d = 17 falling by e every 4.5 pixels. Limb
        // darkening 0.45 + 0.55 mu gives 1 at the centre and 0.45 at the rim; noise above 0.88
        // halves the light for spots.
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
                double corona = 0.9 * std::exp(-(d - 17) / 4.5) * (d > 17 ? 1 : 0);
                L.add(x, y, corona, 0.75 * corona, 0.45 * corona);
                if (d <= 18) {
                    double mu = std::sqrt(1 - (d / 18) * (d / 18));
                    double k = 2.2 * (0.45 + 0.55 * mu);
                    double spot = ValueNoise(x * 0.4, y * 0.4, 77) > 0.88 ? 0.5 : 1;
                    L.add(x, y, k * spot, 0.9 * k * spot, 0.62 * k * spot);
                }
            }
        break;
    }
    case 3: // Mercury
        shade(
            [&](double nx, double ny, double) {
                double n = 0.7 + 0.4 * FractalNoise(nx * 6 + 9, ny * 6, 31, 4);
                return Rgbf{0.62 * n, 0.58 * n, 0.55 * n};
            },
            12, 1);
        break;
    case 4: // Venus
        shade(
            [&](double nx, double ny, double) {
                double n = 0.9 + 0.12 * FractalNoise(nx * 2, ny * 5, 41, 3);
                return Rgbf{1.0 * n, 0.93 * n, 0.72 * n};
            },
            19, 1);
        break;
    case 5: // Mars, with dark markings and a polar cap
        shade(
            [&](double nx, double ny, double) {
                double n = FractalNoise(nx * 3 + 4, ny * 3, 51, 4);
                double dark = n > 0.56 ? 0.62 : 1;
                // ny < -0.82 is the top of the ball, since image y grows downward.
                if (ny < -0.82) return Rgbf{1.0, 0.98, 0.95};
                return Rgbf{0.95 * dark, 0.45 * dark, 0.22 * dark};
            },
            15, 1);
        break;
    case 6: // Jupiter, banded, with the red spot
        shade(
            [&](double nx, double ny, double) {
                double lat = ny + 0.03 * FractalNoise(nx * 8, ny * 8, 61, 3);
                double band = 0.5 + 0.5 * std::sin(lat * 13.0);
                Rgbf s{0.95 - 0.25 * band, 0.85 - 0.3 * band, 0.7 - 0.32 * band};
                // The red spot is an ellipse centred at nx 0.3, ny 0.28 with half-axes 0.16 by
                // 0.08 in normal space.
                if (std::hypot((nx - 0.3) / 0.16, (ny - 0.28) / 0.08) < 1) s = {0.92, 0.5, 0.35};
                return s;
            },
            26, 0.93);
        break;
    case 7: { // Saturn with its rings, tilted
        const double r = 14, tilt = 0.38;
        auto ringAt = [&](double dx, double dy) {
            // rr is distance in ball radii on the ring plane, with dy divided by the tilt 0.38 to
            // undo foreshortening. The ring spans 1.25 to 2.25 radii in rippled bands from 0.2 to
            // 0.9.
            double rr = std::hypot(dx, dy / tilt) / r;
            if (rr < 1.25 || rr > 2.25) return 0.0;
            if (rr > 1.95 && rr < 2.02) return 0.0; // the Cassini division
            return 0.55 + 0.35 * std::sin(rr * 22);
        };
        shade(
            [&](double, double ny, double) {
                double band = 0.5 + 0.5 * std::sin(ny * 9);
                return Rgbf{0.95 - 0.12 * band, 0.85 - 0.15 * band, 0.6 - 0.15 * band};
            },
            r, 0.9);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                double dx = x + 0.5 - c, dy = y + 0.5 - c;
                double k = ringAt(dx, dy);
                if (k <= 0) continue;
                // Ring pixels in the upper half (dy < 0) that fall inside the ball's flattened
                // outline lie behind the ball and are skipped.
                bool behind = dy < 0 && std::hypot(dx, dy / 0.9) < r;
                if (behind) continue;
                // The ring in front of the ball hides it.
                if (dy > 0 && std::hypot(dx, dy / 0.9) < r) {
                    L.add(x, y, -10, -10, -10);
                }
                L.add(x, y, 0.95 * k, 0.82 * k, 0.6 * k);
            }
        break;
    }
    case 8: // Uranus
        shade([&](double, double, double) { return Rgbf{0.6, 0.9, 0.95}; }, 13, 1);
        break;
    case 9: // Neptune
        shade(
            [&](double, double ny, double) {
                double band = 0.9 + 0.1 * std::sin(ny * 7);
                return Rgbf{0.3 * band, 0.5 * band, 1.05 * band};
            },
            13, 1);
        break;
    default: // Pluto
        shade(
            [&](double nx, double ny, double) {
                double n = 0.7 + 0.4 * FractalNoise(nx * 3, ny * 3, 101, 3);
                bool heart = std::hypot((nx + 0.15) / 0.3, (ny - 0.2) / 0.28) < 1;
                return heart ? Rgbf{1.0, 0.92, 0.82} : Rgbf{0.78 * n, 0.62 * n, 0.48 * n};
            },
            9, 1);
        break;
    }
    QImage img = L.image(1.6);
    return img;
}

} // namespace

// The Moon for one axis: the path runs along the picture's horizontal with
// the Sun-ward side waning to the left. Pattern n is the phase angle
// n / 59 of a turn: 0 full, waning (lit on the left) to new near 29-30,
// waxing (lit on the right) to 58. The sky view turns the picture by the
// path's angle plus a quarter turn, which brings the lit limb to the Sun.
Picture MakeMoonPhases() {
    // The Moon is a 64-pixel disc of radius 28 with 59 patterns, stored under the picture name
    // "Sun2"; MakeDeepSkyPictures puts it in the Sun2 slot.
    const int S = 64, n = 59;
    const double R = 28, c = S / 2.0;
    Picture pic = MakePicture("Sun2", S, S, n);
    // Surface albedo: maria and a few bright craters, fixed on the face.
    std::vector<double> albedo(size_t(S) * S, 1.0);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            double u = (x + 0.5 - c) / R, v = (y + 0.5 - c) / R;
            double m = FractalNoise(u * 2.2 + 5, v * 2.2 + 1, 303, 4);
            double maria = m > 0.55 ? 0.62 + 0.2 * (1 - (m - 0.55) * 3) : 1.0;
            double fine = 0.92 + 0.16 * ValueNoise(x * 0.8, y * 0.8, 404);
            double crater = std::exp(-std::pow(std::hypot(u + 0.1, v - 0.62) / 0.08, 2)) * 0.5;
            albedo[size_t(y) * S + x] = std::min(1.3, maria * fine + crater);
        }
    const int ss = 4;
    for (int k = 0; k < n; ++k) {
        // For k = 15 the phase is 2π·15/59 ≈ 1.60 rad, cos ≈ -0.03, so t ≈ -0.03 w. That phase is
        // waning, so samples with px < t are lit: just under the left half.
        const double phase = 2 * M_PI * k / n;
        const bool waning = phase <= M_PI;
        QImage img = NewImage(S, S);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                double lit = 0, inside = 0;
                for (int sy = 0; sy < ss; ++sy)
                    for (int sx = 0; sx < ss; ++sx) {
                        double px = x + (sx + 0.5) / ss - c, py = y + (sy + 0.5) / ss - c;
                        double w2 = R * R - py * py;
                        if (w2 < 0 || px * px > w2) continue;
                        inside += 1;
                        double w = std::sqrt(w2);
                        // w is the disc's half-width at height py, and the terminator sits at px =
                        // ±w cos(phase). edge / 1.2 + 0.5 clamped to [0, 1] softens it over about
                        // 1.2 pixels. At k = 0, t = w, so every sample inside the disc is fully
                        // lit.
                        double t = w * std::cos(phase); // terminator
                        double edge = waning ? (t - px) : (px + t);
                        lit += std::clamp(edge / 1.2 + 0.5, 0.0, 1.0);
                    }
                if (inside == 0) continue;
                double cover = inside / (ss * ss);
                // l is the mean lit fraction over the subsamples inside the disc, so a rim pixel
                // is not dimmed by partial coverage.
                double l = lit / (ss * ss) / cover;
                double a = albedo[size_t(y) * S + x];
                double dx = (x + 0.5 - c) / R, dy = (y + 0.5 - c) / R;
                // The disc centre is slightly brighter: limb is 0.85 at the rim and 1 at the
                // centre, so a fully lit centre with albedo 1 gives red 238.
                double limb = 0.85 + 0.15 * std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
                // Lit part pale gold-grey; dark part a faint earthshine.
                double rr = 238 * a * limb * l + 26 * (1 - l) * a;
                double gg = 230 * a * limb * l + 28 * (1 - l) * a;
                double bb = 204 * a * limb * l + 36 * (1 - l) * a;
                // Pixels less than half inside the disc are left unset, so the outline is cut
                // rather than blended by coverage.
                if (cover < 0.5) continue;
                img.setPixel(x, y,
                             qRgba(std::min(255, int(rr)), std::min(255, int(gg)),
                                   std::min(255, int(bb)), 255));
            }
        SetPattern(pic, k, img);
    }
    return pic;
}

// Returns one single-pattern picture per kind in input order, then Sun1 to Sun10. Sun2 is the
// 59-pattern Moon, and the rest come from PlanetPicture with the same number, so Sun10 falls to
// the Pluto case.
std::vector<Picture> MakeDeepSkyPictures(const std::vector<DeepSkyKind>& kinds) {
    std::vector<Picture> out;
    for (const DeepSkyKind& k : kinds) {
        Picture p = MakePicture(k.designation, kDso, kDso);
        SetPattern(p, 0, DeepSkyPicture(k));
        out.push_back(p);
    }
    for (int j = 1; j <= 10; ++j) {
        if (j == 2) {
            out.push_back(MakeMoonPhases());
            continue;
        }
        Picture p = MakePicture("Sun" + std::to_string(j), 64, 64);
        SetPattern(p, 0, PlanetPicture(j));
        out.push_back(p);
    }
    return out;
}

} // namespace art
