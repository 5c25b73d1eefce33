// Small drawing geometry for the sky view.
#pragma once

#include "PolylineCanvas.h"

// Draws, with the canvas's current pen, the arc of an ellipse centred on
// (CX, CY) from FromDeg to ToDeg in whole degrees: RadiusA is the half-axis
// along the figure's horizontal axis, RadiusB the one along its vertical axis
// (up at Rotation 0), and a positive Rotation (radians) turns the figure
// clockwise on the screen. Nothing is drawn when ToDeg < FromDeg.
void DrawEllipseArc(TPolylineCanvas& Canvas, int CX, int CY, int FromDeg, int ToDeg, double RadiusA,
                    double RadiusB, double Rotation);
