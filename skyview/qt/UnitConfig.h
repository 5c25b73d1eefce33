// The observation settings "观测设置": date and time, the observer's place
// (from the city list or typed), the name and line toggles and the other
// options. Opening copies the sky model and the option globals into the
// controls; OK copies them back, rebuilds the display flags and, when asked,
// saves them. Created once at start-up and kept between openings.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimeEdit;
class QWidget;

class TFormConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFormConfig(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it was closed with OK (the
    // settings were applied).
    bool Execute();

    // Record number in Cities of the chosen city, 0 when the place is typed.
    int32_t CityIndex = 0;
    // Set while ShowCityPlace writes the place controls.
    bool Filling = false;

    // ---- Controls -----------------------------------------------------------
    QTabWidget* PageControl1;
    QCheckBox* CheckBoxSave;
    QPushButton* Button1; // OK
    QPushButton* Button2; // cancel

    QWidget* TabSheet1; // time
    QDateEdit* DateTimePicker1;
    QLineEdit* EditYear;
    QLineEdit* EditMonth;
    QLineEdit* EditDay;
    QTimeEdit* DateTimePicker2;
    QPushButton* Button3;

    QWidget* TabSheet2; // place
    QComboBox* ComboBoxCountry;
    QComboBox* ComboBoxCity;
    QRadioButton* RadioButtonNorth;
    QRadioButton* RadioButtonSouth;
    QLineEdit* EditLat;
    QRadioButton* RadioButtonEast;
    QRadioButton* RadioButtonWest;
    QLineEdit* EditLong;
    QLabel* LabelLongSign;
    QLineEdit* EditTimeZone;
    QPushButton* Button4;

    QWidget* TabSheet4; // names
    QCheckBox* CheckBoxConstName;
    QCheckBox* CheckBoxAlphaBetName;
    QCheckBox* CheckBoxStarName;
    QCheckBox* CheckBoxMessierName;
    QCheckBox* CheckBoxSunName;
    QCheckBox* CheckBoxOfficeName;

    QWidget* TabSheet5; // lines
    QCheckBox* CheckBoxNet;
    QCheckBox* CheckBoxEcliptic;
    QCheckBox* CheckBoxMilkWay;
    QCheckBox* CheckBoxConst;
    QCheckBox* CheckBoxOffice;

    QWidget* TabSheet7;     // other
    QScrollBar* ScrollBar1; // stars shown, 2..8
    QCheckBox* CheckBox1;   // background music
    QCheckBox* CheckBoxVoice;
    QCheckBox* ckFullScr;
    QCheckBox* ckWithName;
    QCheckBox* CheckBox3;   // subtitles
    QScrollBar* ScrollBar2; // subtitle speed, 2..18

    // ---- Handlers -----------------------------------------------------------
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void DateTimePicker1Change();
    void ComboBoxCountryChange();
    void ComboBoxCityChange();
    void EditLatChange();

    // ---- Own operations -----------------------------------------------------
    void FillCountries();
    void FillCities();
    void ShowCityPlace();
    void ShowNameAndLineFlags();
    void ShowOtherOptions();
    void ApplyOtherOptions();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The place controls from a typed place: strict hemisphere tests, no
    // fill guard. Values given as null are left as the controls show them.
    void ShowTypedPlace(const double* Latitude, const double* Longitude, const int32_t* TimeZone);
    void SetPickerDate(int32_t Year, int32_t Month, int32_t Day);
    // "东" or "西" before the zone: its own sign, or for zone 0 the
    // hemisphere the radio buttons show.
    void ShowZoneSign(int32_t TimeZone);
    // Entry of the city box that stands for record Record, -1 for none.
    int CityEntry(int32_t Record) const;
    // OK with the save box ticked.
    void SaveSettingsAndOptions();

    // The place the place controls were last filled with, from a city, the
    // model or the stored settings. While no place control has been edited
    // since (Kept), OK stores exactly this place and its zone.
    struct TShownPlace {
        double Latitude = 0, Longitude = 0;
        int32_t TimeZone = 0;
        bool Kept = false;
    };
    TShownPlace Shown;

    // Controls that cannot show every value they stand for (a faint limit
    // between the bar's steps, a year longer than its box) while they are
    // as the opening filled them: OK then leaves those values as they are.
    struct TLeftAlone {
        bool Year = false, StarLimit = false, SubtitleSpeed = false;
    };
    TLeftAlone LeftAlone;
};

// The one settings dialog, made at start-up with the other dialogs.
extern TFormConfig* FormConfig;

namespace dlg {
// Text of an angle in radians as the dialogs show it: degrees to the tenth,
// without sign, in the general number format.
std::string AngleText(double Radians);
} // namespace dlg
