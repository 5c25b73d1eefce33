// The settings tool: unit start-up, the main window and the two dialogs made
// in this order, then the event loop until the main window closes.
#include "Application.h"
#include "UnitCityTool.h"
#include "UnitOutSet.h"
#include "UnitShortSet.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    plat::Application& app = plat::Application::Instance();
    // The tool sets no title of its own: its boxes carry the program's name.
    app.SetTitle("Drestel");
    plat::Application::InstallFontSubstitutes();

    InitToolUnits();

    FormOutSet = new TFormOutSet();
    FormCityTool = new TFormCityTool(FormOutSet);
    FormShortSet = new TFormShortSet(FormOutSet);

    int result = app.Run(FormOutSet);

    delete FormOutSet; // and the dialogs it owns
    FormOutSet = nullptr;
    FormCityTool = nullptr;
    FormShortSet = nullptr;
    return result;
}
