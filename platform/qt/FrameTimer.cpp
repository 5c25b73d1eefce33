/*
 * Runs OnTimer at each interval, but only while the timer is enabled, the application is active
 * and no popup is open. Update re-decides on every change of these, and Tick skips while an
 * earlier tick is still running or a box is open. OnTimer runs under Guard, so an error it raises
 * shows the error box.
 */
#include "FrameTimer.h"

#include "Application.h"

namespace plat {

FrameTimer::FrameTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, &FrameTimer::Tick);
    Application& app = Application::Instance();
    connect(&app, &Application::activeChanged, this, &FrameTimer::Update);
    connect(&app, &Application::popupChanged, this, &FrameTimer::Update);
}

void FrameTimer::SetEnabled(bool on) {
    enabled_ = on;
    Update();
}

void FrameTimer::Update() {
    const Application& app = Application::Instance();
    const bool run = enabled_ && app.IsActive() && !app.PopupOpen();
    if (run && !timer_.isActive())
        timer_.start();
    else if (!run)
        timer_.stop();
}

void FrameTimer::Tick() {
    // An error box waits for the user: no new ticks pile up errors behind it.
    if (inTick_ || Application::Instance().BoxOpen() || !OnTimer) return;
    // inTick_ stops a tick from starting inside a running handler.
    inTick_ = true;
    Guard(OnTimer);
    inTick_ = false;
}

} // namespace plat
