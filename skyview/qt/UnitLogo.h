// The splash: the start picture in a raised frame, without border or
// caption, above other windows and centred, while the planetarium starts.
// Made before the main form, shown by its creation, freed by the first
// frame tick.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;

class TFormLogo : public QWidget {
    Q_OBJECT
public:
    explicit TFormLogo(QWidget* parent = nullptr);

    // Shows the splash and paints it at once, before start-up goes on.
    void ShowAndPaint();

    QFrame* Panel1;
    QLabel* Image1;
};

// The splash while it exists; nullptr before it is made and after the
// first frame tick.
extern TFormLogo* FormLogo;
