// Shared by the settings tool's tests: a private working folder, the units
// as the tool starts them, boxes captured instead of shown, and ways to work
// the widgets as a user would.
#pragma once

#include "TestFolder.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "UnitCity.h"
#include "UnitCityTool.h"
#include "UnitGlobalParm.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>

namespace tooltest {

inline std::string Gb(const char* utf8) {
    return rtl::Utf8ToCp936(utf8);
}

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        CityCount = 0;
        CityListUnreadable = false;
        CityListDamage = {};
        for (int32_t i = 1; i <= ShortcutCount; ++i) ShortcutKeys[i] = TShortcutRecord();
        for (int32_t i = 1; i <= ShortcutCount; ++i) PopupItems[i] = TShortcutRecord();
        BackgroundMusic = ReservedFlag = UseSubtitles = UseVoice = false;
        SubtitleSpeed = 0;
        InitUnitGlobalParm();
    }
    void TearDown() override {
        CityCount = 0;
        CityListUnreadable = false;
        CityListDamage = {};
    }
    testsupport::WorkFolder folder{"tool-test"};
    plat::test::ErrorBoxCapture errors;
    plat::test::MessageBoxCapture messages;
};

inline void Click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// Texts of one column, row by row.
inline QStringList Column(const QTreeWidget* list, int column) {
    QStringList l;
    for (int i = 0; i < list->topLevelItemCount(); ++i) l << list->topLevelItem(i)->text(column);
    return l;
}

} // namespace tooltest
