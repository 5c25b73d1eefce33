// The back surface the sky view draws on: 32-bit XRGB8888 pixels
// (0x00RRGGBB), row after row, shown in the window without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Colours in the programs are COLORREF values: R + 256·G + 65536·B.
constexpr uint32_t ColorRefToXrgb(uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr uint32_t XrgbToColorRef(uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
constexpr uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

class Surface {
public:
    explicit Surface(int width = 800, int height = 600)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }
    // Pixels per row (rows are contiguous).
    int stride() const { return width_; }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void setPixel(int x, int y, uint32_t xrgb) { pixels_[static_cast<size_t>(y) * width_ + x] = xrgb; }
    void fill(uint32_t xrgb) { pixels_.assign(pixels_.size(), xrgb); }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};
