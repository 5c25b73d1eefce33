/*
 * The settings tool's main window is a menu bar of three actions. Two open the shared shortcut and
 * city dialogs modally, and the third shows readme.txt from the program's folder. InitToolUnits
 * must run before those dialogs are made.
 */
#include "UnitOutSet.h"

#include "Application.h"
#include "DialogSupport.h"
#include "ShowText.h"
#include "UnitCity.h"
#include "UnitCityTool.h"
#include "UnitGlobalParm.h"
#include "UnitShortSet.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QMenuBar>
#include <QShowEvent>

TFormOutSet* FormOutSet = nullptr;

void InitToolUnits() {
    // A false result from Guard marks the list unreadable, and the city dialog then refuses to
    // save over the file.
    CityListUnreadable = !plat::Guard([] { InitUnitCity(); });
    InitUnitGlobalParm();
}

TFormOutSet::TFormOutSet(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Qorvane设置工具"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(696, 480);
    ProgramFolder = QCoreApplication::applicationDirPath().toStdString();

    N1 = menuBar()->addAction(QStringLiteral("快捷键设置"));
    N2 = menuBar()->addAction(QStringLiteral("城市信息维护"));
    Readme1 = menuBar()->addAction(QStringLiteral("Readme"));
    connect(N1, &QAction::triggered, this, dlg::Bind(this, &TFormOutSet::N1Click));
    connect(N2, &QAction::triggered, this, dlg::Bind(this, &TFormOutSet::N2Click));
    connect(Readme1, &QAction::triggered, this, dlg::Bind(this, &TFormOutSet::Readme1Click));
}

void TFormOutSet::showEvent(QShowEvent* e) {
    dlg::FormShown(this, e);
    QMainWindow::showEvent(e);
}

void TFormOutSet::N1Click() {
    // Null before the dialogs are made and after this window is deleted; the item then does
    // nothing.
    if (FormShortSet) FormShortSet->exec();
}

void TFormOutSet::N2Click() {
    if (FormCityTool) FormCityTool->exec();
}

void TFormOutSet::Readme1Click() {
    TFormShowText::ShowTextFile(ProgramFolder / "readme.txt");
}
