// The planetarium: unit start-up in order, the main form, the event loop,
// and shutdown in reverse order.
#include "Application.h"
#include "SkyDialogForms.h"
#include "SkyDialogs.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitSkyQt.h"
#include "UnitStar.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    plat::Application& app = plat::Application::Instance();
    app.SetTitle("\xCC\xEC\xCE\xC4\xBD\xDA\xC4\xBF"); // 天文节目
    plat::Application::InstallFontSubstitutes();

    InitUnitAstro();
    InitUnitStar();
    // An unreadable city list is reported; the program runs without it.
    plat::Guard([] { InitUnitCity(); });
    InitUnitGlobalParm();
    InitUnitPublic();
    InitUnitLecture();

    // The splash first, for the main form's creation to show.
    auto* dialogs = new TSkyDialogForms();
    SkyDialogs = dialogs;
    TFormSkyQt* form = new TFormSkyQt();
    FormSky = form;
    plat::Guard([form] { form->FormCreate(); });
    // The dialogs, made once after the main form and kept to the end.
    dialogs->CreateDialogs(form->DXDraw.get());

    int result = 0;
    if (form->DXDraw) result = app.Run(form->DXDraw.get());

    plat::Guard([form] { form->FormDestroy(); });
    SkyDialogs = nullptr;
    delete dialogs;
    FormSky = nullptr;
    delete form;

    DoneUnitLecture();
    DoneUnitPublic();
    DoneUnitStar();
    return result;
}
