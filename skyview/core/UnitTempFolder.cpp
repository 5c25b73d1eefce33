#include "UnitTempFolder.h"

#include "TempFolder.h"

std::string GetTempFolder() {
    // Not the shared temporary folder: another user could plant or redirect
    // a file of a fixed name there.
    return rtl::PrivateTempFolder();
}
