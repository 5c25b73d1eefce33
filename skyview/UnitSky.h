// The planetarium's main form: its components and its live state. The
// frame drawing works on the back surface alone, so it runs without a
// window; the window, timer, input, sound and menu objects are attached by
// the form's creation handler.
#pragma once

#include "Canvas.h"
#include "PictureCollection.h"
#include "Surface.h"

#include <cstdint>

class TFormSky {
public:
    TFormSky();
    ~TFormSky();
    TFormSky(const TFormSky&) = delete;
    TFormSky& operator=(const TFormSky&) = delete;

    // ---- Components -------------------------------------------------------
    // The view's back surface and its canvas; the canvas keeps its font, pen
    // and brush from one drawing to the next and from frame to frame.
    Surface BackSurface{800, 600};
    Canvas BackCanvas{BackSurface};
    TPictureCollection DXImageList;  // "LoadImg.rxf": panel, dial and sky sprites
    TPictureCollection DXImageList1; // "Messia2.rxf": object pictures shown on hover
    // Window, frame timer, wave list, input states, popup menu and media
    // player: added by the form's creation code.

    // ---- Private state (all zero or false until start-up sets them) --------
    int32_t SkyHeight = 0;
    int32_t StoryTextX = 0;
    int32_t TextLanguage = 0;
    int32_t StoryLineHeight = 0;
    int32_t TickerLines = 0;
    int32_t StoryVisibleLines = 0;
    bool ContinuousPlay = false;
    int32_t PlayDirection = 0;
    bool RecomputeRequest = false;
    bool PopupPending = false;
    bool FirstTick = false;
    int32_t ToolMode = 0;
    bool ViewLocked = false;
    uint32_t BackgroundColor = 0; // COLORREF
    int32_t HoverId = 0;
    int32_t HoverX = 0;
    int32_t HoverY = 0;

    // ---- Frame drawing -----------------------------------------------------

    // ---- Start-up, frame tick and shutdown ----------------------------------

    // ---- Commands, time flow, go-to, lookup ---------------------------------

    // ---- Input, constellation pick, information text ------------------------
};

// The one main form.
extern TFormSky* FormSky;
