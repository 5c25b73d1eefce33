// Reference pictures of whole frames or parts of them, compared pixel for
// pixel. The references live in skyview/core/tests/golden; they are rewritten
// only on purpose: run the golden tests with CORVELA_UPDATE_GOLDEN=1.
#pragma once

#include "PictureCollection.h"
#include "Rect.h"
#include "RunTime.h"
#include "Surface.h"
#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(file);
    TRxfImage ref = rxf::DecodePng(bytes.data(), bytes.size());
    ASSERT_EQ(ref.Width, actual.Width) << name;
    ASSERT_EQ(ref.Height, actual.Height) << name;
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < ref.Height; ++y)
        for (int x = 0; x < ref.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * ref.Width + x;
            if ((ref.Pixels[i] & 0xFFFFFFu) != (actual.Pixels[i] & 0xFFFFFFu)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    if (differing) {
        const std::filesystem::path out =
            std::filesystem::temp_directory_path() / ("golden-actual-" + name + ".png");
        WriteBytes(out, rxf::EncodePng(actual));
        ADD_FAILURE() << name << ": " << differing << " pixels differ, the first at (" << firstX
                      << ", " << firstY << "); this frame was written to " << out;
    }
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
