/*
 * Draws an elliptic arc as a polyline with one vertex per whole degree: each point of the
 * axis-aligned ellipse is turned by Rotation, then y is negated into screen rows.
 */
#include "uGraphMath.h"

#include "RunTime.h"

#include <cmath>
#include <numbers>

void DrawEllipseArc(TPolylineCanvas& Canvas, int CX, int CY, int FromDeg, int ToDeg, double RadiusA,
                    double RadiusB, double Rotation) {
    const double cr = std::cos(Rotation);
    const double sr = std::sin(Rotation);
    for (int d = FromDeg; d <= ToDeg; ++d) {
        const double t = d * std::numbers::pi / 180.0;
        const double u = RadiusA * std::cos(t);
        const double v = RadiusB * std::sin(t);
        const double x = u * cr + v * sr;
        const double y = -u * sr + v * cr;
        // With RadiusA 10 and Rotation 0, d = 0 lands at (CX + 10, CY) and d = 90 at (CX, CY −
        // RadiusB), above the centre because screen rows grow downward.
        const int px = CX + static_cast<int>(rtl::Round(x));
        const int py = CY - static_cast<int>(rtl::Round(y));
        if (d == FromDeg)
            Canvas.MoveTo(px, py);
        else
            Canvas.LineTo(px, py);
        if (d == ToDeg) break; // ToDeg may be INT_MAX
    }
}
