// The frame timer: a tick every 33 ms while it is enabled and the
// application is active. It keeps ticking inside our modal dialogs, and
// stops while a popup menu or an error box is open.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace plat {

class FrameTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 33; // ms

    explicit FrameTimer(QObject* parent = nullptr);

    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // Ticking now: enabled, the application active and no popup open.
    bool Running() const { return timer_.isActive(); }

    // The tick handler; runs under the error guard. A late tick does the
    // work of one tick, and a tick never starts inside another one.
    std::function<void()> OnTimer;

private:
    void Update();
    void Tick();

    QTimer timer_;
    bool enabled_ = false;
    bool inTick_ = false;
};

} // namespace plat
