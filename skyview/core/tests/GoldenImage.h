// Reference pictures of whole frames or parts of them. The references live
// in skyview/core/tests/golden; they are rewritten only on purpose: run the
// golden tests with CORVELA_UPDATE_GOLDEN=1, then look at every picture that
// changed.
#pragma once

#include "PictureCollection.h"
#include "Rect.h"
#include "RunTime.h"
#include "Surface.h"
#include "TestFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace golden {

inline std::filesystem::path Dir() {
    if (const char* s = std::getenv("CORVELA_SOURCE_DIR"))
        return std::filesystem::path(s) / "skyview" / "core" / "tests" / "golden";
    return std::filesystem::weakly_canonical(__FILE__).parent_path() / "golden";
}

// A rectangle cut out of a surface; it must lie on the surface.
inline TRxfImage Cut(const Surface& s, const TRect& r) {
    TRxfImage img;
    if (r.Left < 0 || r.Top < 0 || r.Right > s.width() || r.Bottom > s.height() || r.IsEmpty()) {
        ADD_FAILURE() << "part (" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom
                      << ") is not on the surface";
        return img;
    }
    img.Width = r.Width();
    img.Height = r.Height();
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) img.Pixels.push_back(s.pixel(x, y) & 0xFFFFFFu);
    return img;
}

using testsupport::WriteBytes;

// The art the frames are drawn from is painted by the toolkit at build time,
// and its raster paths differ by a level here and there from one processor
// to another; anything a real fault changes differs by far more.
inline constexpr int Tolerance = 2;

struct Difference {
    int Pixels = 0; // pixels with a channel off by more than the tolerance
    int FirstX = -1, FirstY = -1;
    int Largest = 0; // the largest channel difference anywhere
};

// Both pictures must have the same size.
inline Difference Compare(const TRxfImage& ref, const TRxfImage& actual) {
    Difference d;
    for (int y = 0; y < ref.Height; ++y)
        for (int x = 0; x < ref.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * ref.Width + x;
            int off = 0;
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>(ref.Pixels[i] >> shift & 0xFF);
                const int b = static_cast<int>(actual.Pixels[i] >> shift & 0xFF);
                off = std::max(off, std::abs(a - b));
            }
            d.Largest = std::max(d.Largest, off);
            if (off > Tolerance && d.Pixels++ == 0) {
                d.FirstX = x;
                d.FirstY = y;
            }
        }
    return d;
}

inline TRxfImage Reference(const std::string& name) {
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(Dir() / (name + ".png"));
    return rxf::DecodePng(bytes.data(), bytes.size());
}

// Where a frame that fails is written: beside the test programs in the
// build tree (build/golden-actual/<name>.png).
inline std::filesystem::path ActualFile(const std::string& name) {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() /
           "golden-actual" / (name + ".png");
}

// Compares a picture with its reference (several cut-outs side by side may make one).
inline void Expect(const TRxfImage& actual, const std::string& name) {
    const std::filesystem::path file = Dir() / (name + ".png");
    const char* update = std::getenv("CORVELA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(Dir());
        WriteBytes(file, rxf::EncodePng(actual));
        return;
    }
    ASSERT_TRUE(std::ifstream(file, std::ios::binary))
        << "no reference picture " << file << " (rebuild with CORVELA_UPDATE_GOLDEN=1)";
    const TRxfImage ref = Reference(name);
    ASSERT_EQ(ref.Width, actual.Width) << name;
    ASSERT_EQ(ref.Height, actual.Height) << name;
    const Difference d = Compare(ref, actual);
    const std::filesystem::path out = ActualFile(name);
    std::error_code ec;
    if (d.Pixels == 0) {
        std::filesystem::remove(out, ec); // from an earlier failing run
        return;
    }
    std::filesystem::create_directories(out.parent_path(), ec);
    WriteBytes(out, rxf::EncodePng(actual));
    ADD_FAILURE() << name << ": " << d.Pixels << " pixels differ by more than " << Tolerance
                  << " levels (at most " << d.Largest << "), the first at (" << d.FirstX << ", "
                  << d.FirstY << "); this frame was written to " << out;
}

inline void Expect(const Surface& s, const std::string& name) {
    Expect(Cut(s, TRect{0, 0, s.width(), s.height()}), name);
}

// Cut-outs of equal height side by side.
inline TRxfImage Row(const std::vector<TRxfImage>& parts) {
    TRxfImage out;
    for (const auto& p : parts) out.Width += p.Width;
    out.Height = parts.empty() ? 0 : parts[0].Height;
    out.Pixels.assign(static_cast<size_t>(out.Width) * out.Height, 0);
    int x0 = 0;
    for (const auto& p : parts) {
        for (int y = 0; y < p.Height && y < out.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                out.Pixels[static_cast<size_t>(y) * out.Width + x0 + x] =
                    p.Pixels[static_cast<size_t>(y) * p.Width + x];
        x0 += p.Width;
    }
    return out;
}

} // namespace golden
