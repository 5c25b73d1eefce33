// A popup menu built at run time: items carrying a tag, check marks,
// separators ("-"), captions changed at run time (CP936), opened at a
// screen point. No frame ticks while it is open; the chosen item's click
// handler runs once the menu has closed, from the event loop.
#pragma once

#include <QMenu>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class PopupItem {
public:
    const std::string& Name() const { return name_; }
    int Tag() const { return tag_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& cp936);
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    bool IsSeparator() const { return caption_ == "-"; }
    QAction* Action() const { return action_; }

    // Runs under the error guard with the clicked item.
    std::function<void(PopupItem&)> OnClick;

private:
    friend class PopupMenu;
    void Show();

    std::string name_;
    int tag_ = 0;
    std::string caption_;
    bool checked_ = false;
    QAction* action_ = nullptr;
};

class PopupMenu : public QObject {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);
    ~PopupMenu() override;

    PopupItem& Add(const std::string& name, int tag, const std::string& cp936Caption, bool checked,
                   std::function<void(PopupItem&)> onClick);
    int Count() const { return static_cast<int>(items_.size()); }
    PopupItem& Item(int index) { return *items_.at(static_cast<size_t>(index)); }
    void Clear();

    // Opens the menu at a screen point and waits until it closes.
    void Popup(int screenX, int screenY);
    bool IsOpen() const { return open_; }
    QMenu* Menu() { return menu_.get(); }

private:
    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<PopupItem>> items_;
    bool open_ = false;
};

} // namespace plat
