// Lines of the layout text for tests, every field in its columns, and the
// smallest layout the sky view can run on.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace layouttest {

// The CP936 name the start-up gives the layout text.
inline const char* const kLayout =
    ".\\\xD7\xCA\xD4\xB4\xCE\xC4\xBC\xFE\\\xBD\xE7\xC3\xE6\xC3\xE8\xCA\xF6\x32.txt";

// Puts a right-aligned number into columns first..last (1-based).
inline void Put(std::string& line, size_t first, size_t last, const std::string& text) {
    size_t width = last - first + 1;
    std::string field = text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
    line.replace(first - 1, width, field);
}

struct Fields {
    int a = 1, x = 0, y = 0, w = 0, h = 0, kind = 0, z = 0, c = 0;
    bool flag = true;
    std::string name;
    int repeat = 0;
};

// A layout line with every field in its columns; 74 characters long.
inline std::string Line(const char* keyword, const Fields& f) {
    std::string line(74, ' ');
    line.replace(0, 4, keyword);
    Put(line, 8, 11, std::to_string(f.a));
    Put(line, 13, 17, std::to_string(f.x));
    Put(line, 19, 23, std::to_string(f.y));
    Put(line, 25, 29, std::to_string(f.w));
    Put(line, 31, 35, std::to_string(f.h));
    Put(line, 38, 41, std::to_string(f.kind));
    Put(line, 44, 47, std::to_string(f.z));
    Put(line, 50, 53, std::to_string(f.c));
    line[54] = f.flag ? '1' : '0';
    line.replace(56, f.name.size(), f.name);
    Put(line, 73, 74, std::to_string(f.repeat));
    return line;
}

// Sky and panel in scene 1, then 28 buttons: all of the panel, button 3
// the exit push button, the others inert.
inline std::vector<std::string> SmallestLayout() {
    std::vector<std::string> lines = {
        Line("SECT", {1, 0, 0, 800, 432, 0, 20, 0, true, "Sky"}),
        Line("SECT", {1, 0, 432, 800, 168, 0, 10, 0, true, "Panel"}),
    };
    for (int n = 1; n <= 28; ++n)
        lines.push_back(n == 3 ? Line("BUTN", {2, 754, 6, 36, 24, 1, 10, 303, true, "Exit", 0})
                               : Line("BUTN", {2, n, 50, 10, 10, 0, 10, n, false, "", 0}));
    return lines;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// The text as the start-up finds it, in the current folder.
inline void WriteText(const std::string& text) {
    std::filesystem::create_directory("资源文件");
    std::ofstream("资源文件/界面描述2.txt", std::ios::binary | std::ios::trunc) << text;
}

} // namespace layouttest
