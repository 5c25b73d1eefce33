// Slots of the screen's cursor table, as the programs name them: 0 the
// default arrow, crNone no pointer, 1 and up the programs' own cursors.
#pragma once

namespace plat {

constexpr int crDefault = 0;
constexpr int crNone = -1;

} // namespace plat
