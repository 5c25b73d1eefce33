// Plays the loaded programme through the sky view's own dispatcher: each
// Tick is one firing of the status ticker on the programme command, on a
// form without a window in programme mode with the story panel shown.
#pragma once

#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitSky.h"

#include <cstdint>

struct ProgrammeDriver {
    int PlayDirection = 1;
    bool ContinuousPlay = true;
    int Refills = 0; // story panel refills the dispatcher made

    // False once the programme has reached its end (the ticker stops).
    bool Tick() {
        form_.ToolMode = 1;
        form_.PlayDirection = PlayDirection;
        form_.ContinuousPlay = ContinuousPlay;
        TStatusRecord& status = StatusStack[0];
        status.Active = true;
        // A refill sets the panel's line count; an impossible one shows it.
        TActiveStory& story = ActiveStory;
        const bool shown = story.Shown;
        const int32_t lines = story.LineCount;
        story.Shown = true;
        story.LineCount = -1;
        form_.DoCommand(cmdProgramStep);
        if (story.LineCount == -1)
            story.LineCount = lines;
        else
            ++Refills;
        story.Shown = shown;
        return status.Active;
    }

private:
    TFormSky form_;
};
