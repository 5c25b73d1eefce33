#include "PopupMenu.h"

#include "Application.h"
#include "QtText.h"

#include <QPointer>

namespace plat {

void PopupItem::SetCaption(const std::string& cp936) {
    caption_ = cp936;
    Show();
}

void PopupItem::SetChecked(bool on) {
    checked_ = on;
    Show();
}

void PopupItem::Show() {
    if (!action_) return;
    action_->setSeparator(IsSeparator());
    // Some styles draw a separator's text as a section heading.
    action_->setText(IsSeparator() ? QString() : ToQString(caption_));
    // Only a checked item is checkable: unchecked items show no box, and
    // the menu's own toggling is undone after every click.
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
}

PopupMenu::PopupMenu(QWidget* parent) : QObject(parent), menu_(std::make_unique<QMenu>(parent)) {}

PopupMenu::~PopupMenu() = default;

PopupItem& PopupMenu::Add(const std::string& name, int tag, const std::string& cp936Caption,
                          bool checked, std::function<void(PopupItem&)> onClick) {
    auto item = std::make_unique<PopupItem>();
    item->name_ = name;
    item->tag_ = tag;
    item->caption_ = cp936Caption;
    item->checked_ = checked;
    item->OnClick = std::move(onClick);
    item->action_ = menu_->addAction(QString());
    item->action_->setObjectName(QString::fromStdString(name));
    item->Show();
    items_.push_back(std::move(item));
    return *items_.back();
}

void PopupMenu::Clear() {
    menu_->clear();
    items_.clear();
}

void PopupMenu::Popup(int screenX, int screenY) {
    if (open_) return;
    Application& app = Application::Instance();
    open_ = true;
    app.BeginPopup();
    QPointer<PopupMenu> self = this;
    QAction* chosen = menu_->exec(QPoint(screenX, screenY));
    app.EndPopup();
    if (!self) return; // destroyed while open
    open_ = false;
    for (auto& item : items_) item->Show();
    if (!chosen) return;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->action_ != chosen) continue;
        // Like a menu command message: handled after whatever opened the
        // menu (a frame tick) has finished.
        QPointer<QAction> action = chosen;
        QMetaObject::invokeMethod(
            this,
            [this, action] {
                if (!action) return;
                for (auto& item : items_) {
                    if (item->action_ != action) continue;
                    // The handler may rebuild the menu: stop looking after it.
                    if (item->OnClick) Guard([&] { item->OnClick(*item); });
                    return;
                }
            },
            Qt::QueuedConnection);
        break;
    }
}

} // namespace plat
