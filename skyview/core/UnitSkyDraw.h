// Picture choices of the sky drawing, shared with its tests.
#pragma once

#include <cstdint>

namespace skydraw {

// Pattern 0..6 of "StarShine" for a star's magnitude code (magnitude x 10).
int StarShinePattern(int32_t Mag);
// Pattern 0..7 of "StarBall" for a planet's magnitude code.
int StarBallPattern(int32_t Mag);

} // namespace skydraw
