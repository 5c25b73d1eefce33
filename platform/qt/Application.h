// The application object of both programs: activation, minimising, the
// deferred terminate request, the standard error box and the guard that
// every event handler and timer tick runs under.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

namespace plat {

class Application : public QObject {
    Q_OBJECT
public:
    // The one instance; made on first use, after the QApplication exists,
    // and owned by it.
    static Application& Instance();

    // Title used as the caption of message and error boxes (CP936).
    void SetTitle(const std::string& cp936);
    const std::string& Title() const { return title_; }

    // The main form: minimised by Minimize, tested by IsMinimized.
    void SetMainForm(QWidget* form) { mainForm_ = form; }
    QWidget* MainForm() const { return mainForm_; }
    void Minimize();
    bool IsMinimized() const;

    // Active while any window of ours has the focus: our dialogs, menus and
    // boxes do not count as a deactivation.
    bool IsActive() const { return active_; }
    // Handlers of the activate and deactivate events; they run under Guard.
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // Feeds an application state as the window system would; tests use it
    // to activate and deactivate without a window manager.
    void HandleApplicationState(Qt::ApplicationState state);

    // Maps the Windows font names the forms ask for ("宋体", "楷体_GB2312",
    // "隶书", "华文琥珀", "MS Sans Serif") to the nearest installed faces (AR
    // PL UMing, AR PL UKai, WenQuanYi Zen Hei, DejaVu Sans). Once, at
    // start-up, before any form is made.
    static void InstallFontSubstitutes();

    // Asks the program to end. The request takes effect when the event loop
    // runs; whatever start-up still has to do runs first.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Shows the main form (when given) and runs the event loop, unless a
    // terminate request came first.
    int Run(QWidget* mainForm = nullptr);

    // The standard error box: the error's text (CP936) in a message box.
    void ShowException(const std::exception& e);
    void ShowErrorText(const std::string& cp936);
    // Replaces the box, for tests: the hook gets the error's CP936 text.
    // Returns the hook it replaced; an empty function shows boxes again.
    using ErrorBoxHook = std::function<void(const std::string& cp936)>;
    ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);
    // A message box with an OK button (CP936 text); the caption is the
    // title unless one is given. Tests capture it with SetMessageBoxHook.
    void MessageBox(const std::string& cp936Text, const std::string& cp936Caption = {});
    using MessageBoxHook =
        std::function<void(const std::string& cp936Text, const std::string& cp936Caption)>;
    MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

    // True while an error or message box is open: these boxes wait for the
    // user with no frame ticks behind them.
    bool BoxOpen() const { return boxDepth_ > 0; }

    // Popup menus say when they open and close: no frame ticks meanwhile,
    // and the menu does not count as a deactivation.
    void BeginPopup();
    void EndPopup();
    bool PopupOpen() const { return popupDepth_ > 0; }

signals:
    // Frame timers and input follow these.
    void activeChanged(bool active);
    void popupChanged(bool open);

private:
    explicit Application(QObject* parent);
    void SetActive(bool active);
    void CheckDeactivation();
    void RecheckDeactivation();

    std::string title_;
    QPointer<QWidget> mainForm_;
    bool active_ = false;
    Qt::ApplicationState reportedState_ = Qt::ApplicationInactive;
    bool terminated_ = false;
    int boxDepth_ = 0;
    int popupDepth_ = 0;
    ErrorBoxHook errorHook_;
    MessageBoxHook messageHook_;
    QTimer deactivateDelay_;
};

// The text the error box shows for an error: its message in UTF-8, ended
// with a period the way the standard box ends it.
QString ErrorBoxText(const std::string& cp936);

// Top left of a box that covers nothing of keep: below it, else above, right
// or left of it, within the screen; where none has room, below it, as far as
// the screen allows.
QPoint PlaceClearOf(const QRect& keep, const QSize& box, const QRect& screen);

// Runs f; an error it raises is shown in the standard error box and the
// program goes on. Returns false when f raised.
template <class F> bool Guard(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Application::Instance().ShowException(e);
    } catch (...) {
        Application::Instance().ShowErrorText("Unknown error");
    }
    return false;
}

} // namespace plat
