// The dispatcher's programme tick, as the main form runs it on every firing
// of the status ticker; tests drive the player through it.
#pragma once

#include "UnitLecture.h"

#include <cstdint>

struct ProgrammeDriver {
    int PlayDirection = 1;
    bool ContinuousPlay = true;
    int Refills = 0; // story panel refills asked for

    // False once the programme has reached its end (the ticker stops).
    bool Tick() {
        TLecture& l = *Lecture;
        if ((l.CurrentStep >= l.StepCount && PlayDirection > 0) ||
            (l.CurrentStep <= 0 && PlayDirection < 0)) {
            ++Refills;
            return false;
        }
        int32_t old = l.CurrentStep;
        if (PlayDirection < 0)
            l.Seek(-1);
        else if (!ContinuousPlay)
            l.Seek(+1);
        else if (l.TickStep())
            l.NextStep();
        if (l.CurrentStep != old && l.CurrentStep >= 1 && l.CurrentStep <= l.StepCount &&
            l.Steps[l.CurrentStep].HasText)
            ++Refills;
        return true;
    }
};
