// The two line operations the sky model draws its lines with. The surface
// canvas implements them; tests use a recording one.
#pragma once

class TPolylineCanvas {
public:
    virtual ~TPolylineCanvas() = default;
    // Moves the pen without drawing.
    virtual void MoveTo(int x, int y) = 0;
    // Draws from the pen to (x, y) with the pen colour, leaving out the end
    // pixel, and moves the pen there.
    virtual void LineTo(int x, int y) = 0;
};
