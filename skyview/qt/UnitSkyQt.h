// The main form's platform half: the window, frame timer, wave list,
// direction input, popup menu and media player, the handlers that make and
// wire them, and the platform calls of the Qt-free form (UnitSky.h).
#pragma once

#include "UnitSky.h"

#include "DirectionInput.h"
#include "FrameTimer.h"
#include "PopupMenu.h"
#include "SkyWindow.h"
#include "Sound.h"

#include <memory>

class TFormSkyQt : public TFormSky {
public:
    TFormSkyQt();
    ~TFormSkyQt() override;

    // ---- Components -------------------------------------------------------
    // Made by FormCreate (null before it). Declared window first so that it
    // goes last.
    std::unique_ptr<plat::SkyWindow> DXDraw;
    std::unique_ptr<plat::FrameTimer> DXTimer1;
    std::unique_ptr<plat::WaveList> DXWaveList1; // "Choose", "Click"
    std::unique_ptr<plat::DirectionInput> DXInput1;
    std::unique_ptr<plat::PopupMenu> PopupMenu1;
    std::unique_ptr<plat::MediaPlayer> MediaPlayer1;

    // ---- Start-up and shutdown ----------------------------------------------
    // Creation: window and components, cursors, pictures, layout, options,
    // popup menu, catalogue. Each loader runs under its own error guard.
    void FormCreate();
    void FormDestroy();
    void DXDrawInitialize(); // the frame timer on
    void DXDrawFinalize();   // and off
    void AppActivate();
    void AppDeactivate();
    void MediaPlayer1Notify();

    // A click on an item of PopupMenu1.
    using TFormSky::PopupItemClick;
    void PopupItemClick(plat::PopupItem& Item);

    // ---- Platform calls -------------------------------------------------------
    bool WindowCanDraw() const override;
    void FlipBackSurface() override;
    void RefocusView() override;
    void SetCursorSlot(int Slot) override;
    void PlayWave(const char* Name) override;
    TDirections ReadDirections() override;
    void UpdateMusic() override;
    void WatchMusicEnd() override;
    void MinimizeApp() override;
    void TerminateApp() override;
    void AddPopupItem(int32_t Tag, const std::string& Caption, bool Checked) override;
    int PopupItemCount() const override;
    void SetPopupItemChecked(int Index, bool On) override;
    void SetPopupItemCaption(int Index, const std::string& Caption) override;
    void ShowPopupMenu(int X, int Y) override;
};
