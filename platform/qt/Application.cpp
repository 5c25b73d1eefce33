#include "Application.h"

#include "QtText.h"
#include "RecordIO.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace plat {

namespace {

Application* instance = nullptr;

QString FromCp936(const std::string& s) {
    return QString::fromStdString(rtl::Cp936ToUtf8(s));
}

// The window system may report "no window focused" for a moment while the
// focus passes from one of our windows to another (a dialog opening or
// closing): deactivation waits this long before it counts.
constexpr int kDeactivateDelayMs = 100;

// The box's one button as a Chinese desktop names it, and a window of ours
// kept above the others (the splash while the program starts), which would
// hide a box opened under it, makes the box stay above too.
void PrepareBox(QMessageBox& box) {
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != &box && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

} // namespace

Application& Application::Instance() {
    if (!instance) instance = new Application(QCoreApplication::instance());
    return *instance;
}

Application::Application(QObject* parent) : QObject(parent) {
    // A file-size limit fails a write instead of ending the program.
    rtl::IgnoreFileSizeSignal();
    deactivateDelay_.setSingleShot(true);
    deactivateDelay_.setInterval(kDeactivateDelayMs);
    connect(&deactivateDelay_, &QTimer::timeout, this, &Application::CheckDeactivation);
    if (auto* gui = qobject_cast<QGuiApplication*>(parent)) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                &Application::HandleApplicationState);
        reportedState_ = QGuiApplication::applicationState();
        active_ = reportedState_ == Qt::ApplicationActive;
    }
    connect(this, &QObject::destroyed, [] { instance = nullptr; });
}

void Application::SetTitle(const std::string& cp936) {
    title_ = cp936;
}

void Application::Minimize() {
    if (mainForm_) mainForm_->showMinimized();
}

bool Application::IsMinimized() const {
    return mainForm_ && mainForm_->isMinimized();
}

void Application::HandleApplicationState(Qt::ApplicationState state) {
    reportedState_ = state;
    if (state == Qt::ApplicationActive) {
        deactivateDelay_.stop();
        SetActive(true);
    } else if (active_ && !deactivateDelay_.isActive()) {
        deactivateDelay_.start();
    }
}

void Application::CheckDeactivation() {
    if (reportedState_ == Qt::ApplicationActive) return;
    // A popup or an error box of ours is in front: decided when it closes.
    if (popupDepth_ > 0 || boxDepth_ > 0) return;
    SetActive(false);
}

void Application::RecheckDeactivation() {
    if (active_ && reportedState_ != Qt::ApplicationActive && !deactivateDelay_.isActive())
        deactivateDelay_.start();
}

void Application::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged(active);
    if (active) {
        if (OnActivate) Guard(OnActivate);
    } else {
        if (OnDeactivate) Guard(OnDeactivate);
    }
}

void Application::InstallFontSubstitutes() {
    static const char* const song = "AR PL UMing CN";
    static const char* const kai = "AR PL UKai CN";
    // No clerical-script face is packaged: the brush-written Kai is nearest.
    // The heavy display face becomes the heaviest packaged Hei, with Song
    // behind it where that is missing.
    static const char* const hei = "WenQuanYi Zen Hei";
    const struct {
        const char* name;
        const char* face;
    } substitutes[] = {
        {"宋体", song}, {"SimSun", song},  {"楷体_GB2312", kai}, {"楷体", kai},
        {"隶书", kai},  {"华文琥珀", hei}, {"华文琥珀", song},
    };
    for (const auto& s : substitutes)
        QFont::insertSubstitution(QString::fromUtf8(s.name), QString::fromUtf8(s.face));
    // The settings tool's window font: a sans face for Latin, Song for the
    // Chinese captions.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QString::fromUtf8(song)});
}

void Application::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

int Application::Run(QWidget* mainForm) {
    if (mainForm) {
        if (!mainForm_) mainForm_ = mainForm;
        mainForm->show();
    }
    if (terminated_) return 0;
    return QCoreApplication::exec();
}

void Application::ShowException(const std::exception& e) {
    ShowErrorText(e.what());
}

void Application::ShowErrorText(const std::string& cp936) {
    ++boxDepth_;
    if (errorHook_) {
        // Copied: the hook may replace itself.
        ErrorBoxHook hook = errorHook_;
        hook(cp936);
    } else {
        // Over a dialog the box stands beside it, so that the fields it
        // speaks of stay in view.
        QWidget* dialog = QApplication::activeModalWidget();
        QMessageBox box(QMessageBox::Critical, FromCp936(title_), ErrorBoxText(cp936),
                        QMessageBox::Ok, dialog);
        PrepareBox(box);
        if (dialog && dialog->screen()) {
            // The box gets the frame the dialog has; a window not yet shown
            // is placed by its inside.
            QRect frame = dialog->frameGeometry(), inside = dialog->geometry();
            QSize size = box.sizeHint() + frame.size() - inside.size();
            box.move(PlaceClearOf(frame, size, dialog->screen()->availableGeometry()) +
                     (inside.topLeft() - frame.topLeft()));
        }
        box.exec();
    }
    --boxDepth_;
    RecheckDeactivation();
}

Application::ErrorBoxHook Application::SetErrorBoxHook(ErrorBoxHook hook) {
    ErrorBoxHook old = std::move(errorHook_);
    errorHook_ = std::move(hook);
    return old;
}

void Application::BeginPopup() {
    if (popupDepth_++ == 0) emit popupChanged(true);
}

void Application::EndPopup() {
    if (popupDepth_ > 0 && --popupDepth_ == 0) {
        emit popupChanged(false);
        RecheckDeactivation();
    }
}

void Application::MessageBox(const std::string& text, const std::string& caption) {
    const std::string& shownCaption = caption.empty() ? title_ : caption;
    ++boxDepth_;
    if (messageHook_) {
        MessageBoxHook hook = messageHook_;
        hook(text, shownCaption);
    } else {
        QMessageBox box(QMessageBox::NoIcon, FromCp936(shownCaption), FromCp936(text),
                        QMessageBox::Ok);
        PrepareBox(box);
        box.exec();
    }
    --boxDepth_;
    RecheckDeactivation();
}

Application::MessageBoxHook Application::SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook old = std::move(messageHook_);
    messageHook_ = std::move(hook);
    return old;
}

QString ErrorBoxText(const std::string& cp936) {
    QString text = FromCp936(cp936);
    // A message ending in a letter or a Chinese character gets a period;
    // one ending in a period, a bracket or other punctuation does not.
    if (!cp936.empty() && static_cast<unsigned char>(cp936.back()) > '.' &&
        !(text.back().unicode() >= 0x80 && text.back().isPunct()))
        text += u'.';
    return text;
}

QPoint PlaceClearOf(const QRect& keep, const QSize& box, const QRect& screen) {
    auto within = [&](QPoint p, bool across) {
        int right = std::max(screen.left(), screen.right() + 1 - box.width());
        int bottom = std::max(screen.top(), screen.bottom() + 1 - box.height());
        p.setX(std::clamp(p.x(), screen.left(), right));
        if (across) p.setY(std::clamp(p.y(), screen.top(), bottom));
        return p;
    };
    int midX = keep.center().x() - box.width() / 2;
    int midY = keep.center().y() - box.height() / 2;
    const QPoint below(midX, keep.bottom() + 1);
    for (QPoint p : {below, QPoint(midX, keep.top() - box.height()), QPoint(keep.right() + 1, midY),
                     QPoint(keep.left() - box.width(), midY)}) {
        QRect r(within(p, false), box);
        if (screen.contains(r) && !r.intersects(keep)) return r.topLeft();
    }
    return within(below, true);
}

} // namespace plat
