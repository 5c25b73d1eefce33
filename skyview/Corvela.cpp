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
#include "UnitSky.h"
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
    FormSky = new TFormSky();
    plat::Guard([] { FormSky->FormCreate(); });
    // The dialogs, made once after the main form and kept to the end.
    dialogs->CreateDialogs(FormSky->DXDraw.get());

    int result = 0;
    if (FormSky->DXDraw) result = app.Run(FormSky->DXDraw.get());

    plat::Guard([] { FormSky->FormDestroy(); });
    SkyDialogs = nullptr;
    delete dialogs;
    delete FormSky;
    FormSky = nullptr;

    DoneUnitLecture();
    DoneUnitPublic();
    DoneUnitStar();
    return result;
}
