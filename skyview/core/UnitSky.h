// The planetarium's main form: its drawing components and its live state.
// The frame drawing works on the back surface alone, so it runs without a
// window. The window, frame timer, input, sound and popup menu are the
// form's platform half, TFormSkyQt (skyview/qt/UnitSkyQt.h); this half
// reaches them only through the platform calls below.
#pragma once

#include "Canvas.h"
#include "CursorSlots.h"
#include "DrawList.h"
#include "PictureCollection.h"
#include "Surface.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TButtonRecord;

// The integer vocabulary of user actions, shared by the dispatcher, the
// options file and the screen layout.
using TCommandCode = int32_t;

constexpr TCommandCode cmdStopRepeat = 0;
constexpr TCommandCode cmdAbout = 5;
constexpr TCommandCode cmdCompass = 7;
constexpr TCommandCode cmdAltitudeDial = 8;
constexpr TCommandCode cmdPickConstellation = 9;
constexpr TCommandCode cmdStoryLineUp = 13;
constexpr TCommandCode cmdStoryLineDown = 14;
constexpr TCommandCode cmdStoryScrollTo = 22;
constexpr TCommandCode cmdToggleSpare = 54;
constexpr TCommandCode cmdLanguage = 101;
constexpr TCommandCode cmdToggleNames = 102;
constexpr TCommandCode cmdSettings = 103;
constexpr TCommandCode cmdToggleLines = 104;
constexpr TCommandCode cmdToggleGround = 105;
constexpr TCommandCode cmdStarTool = 106;
constexpr TCommandCode cmdStepForward = 107;
constexpr TCommandCode cmdPlay = 108;
constexpr TCommandCode cmdStop = 109;
constexpr TCommandCode cmdPlayBackward = 110;
constexpr TCommandCode cmdStepBackward = 111;
constexpr TCommandCode cmdTurnLeft = 201;
constexpr TCommandCode cmdLookUp = 202;
constexpr TCommandCode cmdTurnRight = 203;
constexpr TCommandCode cmdLookDown = 204;
constexpr TCommandCode cmdHelp = 301;
constexpr TCommandCode cmdMinimize = 302;
constexpr TCommandCode cmdExit = 303;
constexpr TCommandCode cmdTogglePanel = 304;
constexpr TCommandCode cmdSeparator = 1000;
constexpr TCommandCode cmdTimeStep = 1001;
constexpr TCommandCode cmdGoToStep = 1002;
constexpr TCommandCode cmdGoToContinue = 1003;
constexpr TCommandCode cmdGoToDone = 1004;
constexpr TCommandCode cmdPanelDown = 1010;
constexpr TCommandCode cmdPanelUp = 1011;
constexpr TCommandCode cmdScrollTick = 1012;
constexpr TCommandCode cmdSelStarNames = 1201;
constexpr TCommandCode cmdSelLines = 1202;
constexpr TCommandCode cmdSelBayer = 1203;
constexpr TCommandCode cmdSelNebulaNames = 1204;
constexpr TCommandCode cmdSelBoundary = 1205;
constexpr TCommandCode cmdDeselect = 1206;
constexpr TCommandCode cmdSelName = 1207;
constexpr TCommandCode cmdApplyMusic = 2001;
constexpr TCommandCode cmdProgramStep = 3002;

// The direction keys or joystick as the frame tick reads them.
struct TDirections {
    bool Up = false, Right = false, Down = false, Left = false;
};

class TFormSky {
public:
    TFormSky();
    virtual ~TFormSky();
    TFormSky(const TFormSky&) = delete;
    TFormSky& operator=(const TFormSky&) = delete;

    // ---- Components -------------------------------------------------------
    // The view's back surface and its canvas; the canvas keeps its font, pen
    // and brush from one drawing to the next and from frame to frame.
    Surface BackSurface{800, 600};
    Canvas BackCanvas{BackSurface};
    TPictureCollection DXImageList;  // "LoadImg.rxf": panel, dial and sky sprites
    TPictureCollection DXImageList1; // "Messia2.rxf": object pictures shown on hover
    // DXDraw, DXTimer1, DXWaveList1, DXInput1, PopupMenu1 and MediaPlayer1
    // are members of TFormSkyQt (skyview/qt/UnitSkyQt.h).

    // ---- Private state (all zero or false until start-up sets them) --------
    int32_t SkyHeight = 0;
    int32_t StoryTextX = 0;
    int32_t TextLanguage = 0;
    int32_t StoryLineHeight = 0;
    int32_t TickerLines = 0;
    int32_t StoryVisibleLines = 0;
    bool ContinuousPlay = false;
    int32_t PlayDirection = 0;
    bool RecomputeRequest = false;
    bool PopupPending = false;
    bool FirstTick = false;
    int32_t ToolMode = 0;
    bool ViewLocked = false;
    uint32_t BackgroundColor = 0; // COLORREF
    int32_t HoverId = 0;
    int32_t HoverX = 0;
    int32_t HoverY = 0;

    // ---- Frame drawing -----------------------------------------------------
    // One whole frame on the back surface: background, sky, bottom panel,
    // story panel, buttons, dials, status bar and status line.
    void DrawFrame();
    // The sky layers, from the reference rings to the ground.
    void DrawSky();
    // "StoryBack" with the story title and lines, or the ticker strip while
    // the panel is slid down; keeps the scroll thumb in place.
    void DrawStoryPanel();
    // The status line: date, place, view altitude and direction, mode.
    void BuildStatusText(std::string& S);
    // What DrawFrame draws over the sky (panel, story panel, buttons, dials,
    // status bar and line), and what DrawStoryPanel draws, as drawing lists.
    void RecordPanel(TDrawList& L);
    void RecordStoryPanel(TDrawList& L);
    // The panel as the last frame drew it: redrawn where its drawing list
    // changes (a button's look, a dial's angle, a text, the panel's place),
    // otherwise only copied onto the frame.
    TDrawLayer PanelLayer{800, 600};
    TDrawList PanelSpare; // storage for the next frame's list
    // The sky drawing of the frame on the back surface; a frame whose sky
    // records the same and whose panel is unchanged is the one there.
    TCanvasRecording SkyHeld;
    TCanvasRecording SkySpare;
    uint32_t SkyBackground = 0;
    bool FrameKept = false; // the back surface holds the frame of SkyHeld and PanelLayer
    TRect PanelPending;     // panel parts redrawn but not yet on the surface
    TRect FrameChanged;     // what changed on the back surface since it was last shown
    std::vector<bool> BackgroundRows;
    // Background, then the sky as recorded.
    void ComposeSky();
    // False while the view's surface cannot be drawn on (lost, or not made
    // yet); the frame is then skipped. Kept by the window code.
    bool ViewCanDraw = true;
    // Where drawing failures go (the error box of the main form). The
    // pictures a frame finds missing from a collection are reported after
    // it, all in one message naming them and their collections, each picture
    // once in the run; the frame goes on without them.
    std::function<void(const std::string& Message)> OnDrawError;
    // A picture of a collection by name, or nullptr when the collection lacks
    // it (reported the first time, after the frame).
    const TPictureCollectionItem* FindPicture(const TPictureCollection& List,
                                              std::string_view Name);
    std::set<std::string> ReportedPictures; // PictureKey of each
    std::string PictureKey(const TPictureCollection& List, std::string_view Name) const;
    std::vector<std::pair<const TPictureCollection*, std::string>> MissingPictures; // this frame's
    void ReportMissingPictures();
    // Whether the panel drawing draws that button's picture.
    static bool PanelDrawsButton(const TButtonRecord& B);
    // The faults of the layout in the tables: each picture of a button the
    // panel draws that LoadImg.rxf lacks, told here (and not again while
    // drawing), with the file the layout came from.
    std::vector<std::string> PanelPictureFaults();

    // ---- Start-up and frame tick ---------------------------------------------
    // FormCreate, FormDestroy, DXDrawInitialize, DXDrawFinalize, AppActivate,
    // AppDeactivate and MediaPlayer1Notify belong to TFormSkyQt.
    // FormCreate's loaders: the two picture collections; then the layout,
    // the options with the popup menu, and the catalogue. Each reports its
    // own failure through ShowErrorBox and the next one still runs. Each file
    // at fault is named in one message, with its first faults; a missing or
    // damaged file of the program's own says the installation is incomplete.
    void LoadPictures();
    void LoadDataFiles();
    // problem, then the sentence that the program's files are incomplete.
    static std::string IncompleteInstall(const std::string& Problem);
    // Runs when the window is first shown: tickers, panel, view size, the
    // observation settings and the clock time.
    void FormShow();
    // One frame tick: input, tickers, recompute, drawing, flip, popup.
    void DXTimer1Timer();
    // The tick's commands: the three tickers, then the recompute asked for.
    void TickCommands();
    // Composes the frame on the back surface (the frame drawing's DrawFrame).
    void ComposeFrame();

    // ---- Platform calls ------------------------------------------------------
    // What the form asks of its window, input, sound and menu. Without a
    // platform half (as in headless drawing) there are none: each call does
    // nothing, and the frame tick does not run.
    // True once the window exists and its surface can be drawn on.
    virtual bool WindowCanDraw() const { return false; }
    // Shows the back surface in the window.
    virtual void FlipBackSurface() {}
    // The standard error box with a message (CP936).
    virtual void ShowErrorBox(const std::string& Message) { (void)Message; }
    // The focus back on the sky view after a dialog.
    virtual void RefocusView() {}
    // A slot of the screen's cursor table (CursorSlots.h).
    virtual void SetCursorSlot(int Slot) { (void)Slot; }
    // A sound of the wave list, once, without waiting.
    virtual void PlayWave(const char* Name) { (void)Name; }
    // The direction keys and joystick, read afresh.
    virtual TDirections ReadDirections() { return {}; }
    // Starts or stops the background music as the option says.
    virtual void UpdateMusic() {}
    // From now on the end of the music is reported (and it starts over).
    virtual void WatchMusicEnd() {}
    virtual void MinimizeApp() {}
    virtual void TerminateApp() {}
    // The popup menu: items in order, index 0 first; clicks come back
    // through PopupItemClick.
    virtual void AddPopupItem(int32_t Tag, const std::string& Caption, bool Checked) {
        (void)Tag, (void)Caption, (void)Checked;
    }
    virtual int PopupItemCount() const { return 0; }
    virtual void SetPopupItemChecked(int Index, bool On) { (void)Index, (void)On; }
    virtual void SetPopupItemCaption(int Index, const std::string& Caption) {
        (void)Index, (void)Caption;
    }
    // Opens the menu at a point of the 800 x 600 view and waits until it closes.
    virtual void ShowPopupMenu(int X, int Y) { (void)X, (void)Y; }

    // ---- Commands, time flow, go-to, lookup ---------------------------------
    // Every user action and ticker ends here. Unknown codes do nothing.
    void DoCommand(TCommandCode Code);
    void StepTime();
    void StepGoTo();
    // One step back along the go-to path (command 1002 playing backward).
    void StepGoToBack();

    // ---- Input, constellation pick, information text ------------------------
    // Mouse handlers; Button 0 left, 1 right, 2 middle; client coordinates.
    void FormMouseDown(int Button, int X, int Y);
    void FormMouseMove(int X, int Y);
    void FormMouseUp(int Button, int X, int Y);
    void HandleSceneEvent();
    // Hover code at a point: 1..100 deep-sky entry, 201..210 a body, 0 none.
    int32_t ObjectAtPoint(int X, int Y) const;
    // Shortcut keys (virtual-key code); Key is passed on unchanged. A held
    // key's repeats run its command again, except a command that opens a
    // dialog: that runs once per press.
    void FormKeyDown(uint16_t& Key, bool Repeat = false);
    void BuildPopupMenu();
    // Runs the command of the menu item with this tag; true when the item's
    // check mark is then to flip.
    bool PopupItemClick(int32_t Tag);
    void PickConstellationAtMouse();
    double EdgeWindingAngle(int MX, int MY, int Index, double& RingStartY,
                            double& RingStartX) const;
    void ShowInfoText();
    void ResetViewOptions(int32_t NewToolMode);
};

// Takes the sky view to an object (the star tool's find callback).
void FindObject(int32_t Id, bool GoTo);

namespace skyview {
// Shows or hides the ground: display flag, switch and the ground button's look.
void SetGround(bool On);
} // namespace skyview

// The one main form.
extern TFormSky* FormSky;
