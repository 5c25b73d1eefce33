// The back surface the sky view draws on: 32-bit XRGB8888 pixels
// (0x00RRGGBB), row after row, shown in the window without a copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Colours in the programs are COLORREF values: R + 256·G + 65536·B.
constexpr uint32_t ColorRefToXrgb(uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr uint32_t XrgbToColorRef(uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
constexpr uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

class Surface {
public:
    explicit Surface(int width = 800, int height = 600, uint32_t xrgb = 0)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, xrgb) {}

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }
    // Pixels per row (rows are contiguous).
    int stride() const { return width_; }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void setPixel(int x, int y, uint32_t xrgb) {
        pixels_[static_cast<size_t>(y) * width_ + x] = xrgb;
    }
    void fill(uint32_t xrgb) { fillRows(0, height_, xrgb); }
    // Rows y0..y1-1 (clipped to the surface) in one colour.
    void fillRows(int y0, int y1, uint32_t xrgb) {
        y0 = std::max(y0, 0);
        y1 = std::min(y1, height_);
        if (y0 >= y1) return;
        uint32_t* p = pixels_.data() + static_cast<size_t>(y0) * width_;
        const size_t n = static_cast<size_t>(y1 - y0) * width_;
        // A pixel loop is not vectorised at -O2: fill one block and copy it
        // on, which runs at memory speed.
        const size_t block = std::min<size_t>(n, 1024);
        std::fill(p, p + block, xrgb);
        for (size_t done = block; done < n; done += block)
            std::memcpy(p + done, p, std::min(block, n - done) * sizeof(uint32_t));
    }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};
