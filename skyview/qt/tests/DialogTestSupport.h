// Shared by the dialog tests: a private working and settings folder, a sky
// model made as at start-up, error boxes captured instead of shown, and
// small ways to work the widgets as a user would.
#pragma once

#include "Application.h"
#include "TestFolder.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitLecture.h"
#include "UnitStar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace dlgtest {

constexpr double kDeg = std::numbers::pi / 180;

inline std::string Gb(const char* utf8) {
    return rtl::Utf8ToCp936(utf8);
}

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ErrorBoxes {
public:
    ErrorBoxes() {
        old_ = plat::Application::Instance().SetErrorBoxHook(
            [this](const std::string& text) { messages.push_back(text); });
    }
    ~ErrorBoxes() { plat::Application::Instance().SetErrorBoxHook(std::move(old_)); }
    std::vector<std::string> messages; // CP936

private:
    plat::Application::ErrorBoxHook old_;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        InitUnitAstro();
        InitUnitStar();
        star::SeedRandom(1);
        InitUnitLecture();
    }
    void TearDown() override {
        DoneUnitLecture();
        DoneUnitStar();
    }
    testsupport::WorkFolder folder;
    // The help viewer's private temporary folder goes inside it too.
    testsupport::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", folder.path().string()};
    ErrorBoxes errors;
};

inline void Click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// Picks an entry of a drop-down list as the user does.
inline void ChooseAt(QComboBox* box, int i) {
    ASSERT_TRUE(i >= 0 && i < box->count()) << i;
    box->setCurrentIndex(i);
    emit box->activated(i);
}

inline void Choose(QComboBox* box, const QString& text) {
    int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    ChooseAt(box, i);
}

} // namespace dlgtest
