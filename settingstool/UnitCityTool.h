// The city list "城市信息维护": the cities of CityInfo.dat as a sortable
// table, with a new city added, the current one changed or deleted. The
// dialog works on the list in memory; every close writes all of it back.
// Created once at start-up; keeps its sort column between openings.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Set when CityInfo.dat existed but could not be read at start-up: the list
// in memory is then not the file's, and closing the dialog leaves the file
// alone.
extern bool CityListUnreadable;

class TFormCityTool : public QDialog {
    Q_OBJECT
public:
    explicit TFormCityTool(QWidget* parent = nullptr);

    int32_t CurrentCity = 0; // record shown in the edits; 0 none
    int32_t SelIndex = -1;   // list position of its row after a rebuild
    int32_t SortColumn = 0;  // 0 city, 1 longitude, 2 latitude, 3 country
    bool Updating = false;   // rows being rebuilt or added: no sorting

    // ---- Controls -----------------------------------------------------------
    QTreeWidget* ListViewCity;
    QLineEdit* EditCountryName;
    QLineEdit* DrestelName; // the city's name
    QLineEdit* EditLongitude;
    QLineEdit* EditLatitude;
    QLineEdit* EditTimeZone;
    QPushButton* Button3; // add
    QPushButton* Button4; // delete
    QPushButton* Button5; // modify
    QPushButton* Button1; // close (Enter and Escape)

    // ---- Handlers -----------------------------------------------------------
    void FormShow();
    void FormClose();
    void ListViewCityColumnClick(int Column);
    void ListViewCityChange(QTreeWidgetItem* Row);
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();

    // ---- Own operations -----------------------------------------------------
    void RefreshCityList();
    void ShowCity();
    void StoreCity();
    // Negative, zero or positive, by SortColumn; 0 while Updating.
    int ListViewCityCompare(const QTreeWidgetItem* A, const QTreeWidgetItem* B) const;

    // Record number a row carries; 0 for none.
    static int32_t RecordOf(const QTreeWidgetItem* Row);

protected:
    void showEvent(QShowEvent* e) override;
    // Every way of closing comes here. A close whose save fails is undone
    // once, with the error; the next close leaves without saving.
    void done(int r) override;

private:
    // Add, Modify or Delete changed the list since it was read or saved.
    bool edited_ = false;
    // A save failed and the user was told: closing again leaves unsaved.
    bool leaveUnsaved_ = false;
    void Edited();
    QTreeWidgetItem* AddCityRow(int32_t Record, int Position);
    void SortCityList();
    // Selects and focuses the row and scrolls it 50 pixels below the top.
    void SelectRow(QTreeWidgetItem* Row);
};

extern TFormCityTool* FormCityTool;

// An angle in radians as the city dialog shows it: signed degrees to the
// tenth (halves to even) in the general number format.
std::string CityAngleText(double Radians);
