// Shared helpers of the Qt layer's tests.
#pragma once

#include "Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <string>
#include <vector>

namespace plat::test {

// Captures error boxes for the lifetime of the object.
class ErrorBoxCapture {
public:
    ErrorBoxCapture() {
        old_ = Application::Instance().SetErrorBoxHook(
            [this](const std::string& text) { messages.push_back(text); });
    }
    ~ErrorBoxCapture() { Application::Instance().SetErrorBoxHook(std::move(old_)); }
    std::vector<std::string> messages;

private:
    Application::ErrorBoxHook old_;
};

// Captures message boxes (CP936 text) for the lifetime of the object.
class MessageBoxCapture {
public:
    MessageBoxCapture() {
        old_ = Application::Instance().SetMessageBoxHook(
            [this](const std::string& text, const std::string&) { messages.push_back(text); });
    }
    ~MessageBoxCapture() { Application::Instance().SetMessageBoxHook(std::move(old_)); }
    std::vector<std::string> messages;

private:
    Application::MessageBoxHook old_;
};

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while.
inline void Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The window system's own activation events for windows just shown are
// handled first, then the state is set as the window system would.
inline void MakeActive() {
    Pump(20);
    Application::Instance().HandleApplicationState(Qt::ApplicationActive);
}
inline bool MakeInactive() {
    Pump(20);
    Application::Instance().HandleApplicationState(Qt::ApplicationInactive);
    return WaitFor([] { return !Application::Instance().IsActive(); }, 1000);
}

} // namespace plat::test
