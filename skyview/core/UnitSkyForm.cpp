// The main form object itself: made with all its state at zero; the
// creation and show handlers give the fields their working values.
#include "UnitSky.h"

TFormSky* FormSky = nullptr;

TFormSky::TFormSky() = default;
TFormSky::~TFormSky() = default;
