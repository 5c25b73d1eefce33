// A fresh current folder for one test: record files are written to and read
// from the current folder, and tests run in parallel.
#pragma once

#include "TestFolder.h"

using TempFolder = testsupport::WorkFolder;
