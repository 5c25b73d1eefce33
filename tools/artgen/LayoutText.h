// Reads the fixed-column screen layout text the way the sky view compiles
// it, so that the pictures drawn for the buttons always have the sizes the
// layout gives them, and so that tests can hold the text to its columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace art {

struct LayoutSection {
    int scene = 0, x = 0, y = 0, width = 0, height = 0;
    int valueA = 0, zOrder = 0, valueB = 0;
    bool flag = false;
    std::string name; // CP936 bytes, trimmed
};

struct LayoutButton {
    int section = 0, x = 0, y = 0, width = 0, height = 0;
    int kind = 0, zOrder = 0, command = 0;
    bool visible = false;
    std::string imageName;
    int repeatPeriod = 0; // as written; the compile turns 0 into 1
    int line = 0;         // line number in the text, for messages
};

struct Layout {
    std::vector<LayoutSection> sections; // section n is sections[n - 1]
    std::vector<LayoutButton> buttons;   // button n is buttons[n - 1]
};

// Parses CP936 text. Returns the layout, or nothing with *error set to a
// message naming the line and the field that broke the column rules.
std::optional<Layout> ParseLayoutText(std::string_view text, std::string* error);

// The integer rule of the layout columns: optional leading blanks, an
// optional sign, then decimal digits up to the end of the field.
std::optional<int> ParseLayoutInteger(std::string_view field);

} // namespace art
