// Leaks on purpose inside a toolkit handler: run under LeakSanitizer with the
// project's suppressions, the leak must still be reported, since a handler's
// stack always passes through the toolkit.
#include <QCoreApplication>
#include <QTimer>

namespace {

volatile int* kept = nullptr;

void LeakOnTimer() {
    int* lost = new int[64];
    lost[0] = 1;
    kept = lost;
    kept = nullptr; // the only pointer is gone
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        LeakOnTimer();
        QCoreApplication::quit();
    });
    return app.exec();
}
