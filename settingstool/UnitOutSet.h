// The settings tool's main window "Qorvane设置工具": a menu bar and nothing
// else, whose items open the shortcut-key dialog, the city dialog and the
// readme. The program ends when it closes.
#pragma once

#include <QMainWindow>
#include <filesystem>

class QAction;

class TFormOutSet : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormOutSet(QWidget* parent = nullptr);

    // The folder of the running program file, where its readme lies; the
    // data files are the working folder's.
    std::filesystem::path ProgramFolder;

    // ---- Menu ---------------------------------------------------------------
    QAction* N1;      // 快捷键设置
    QAction* N2;      // 城市信息维护
    QAction* Readme1; // Readme

    void N1Click();
    void N2Click();
    void Readme1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFormOutSet* FormOutSet;

// The units' start-up, before any form: the city list (an unreadable one is
// reported and marked, so that it is never written over) and the default key
// and popup tables.
void InitToolUnits();
