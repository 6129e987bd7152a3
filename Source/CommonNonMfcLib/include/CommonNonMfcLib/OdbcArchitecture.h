// Re-exported from CommonBaseLib, so the modules above keep their include.
#pragma once

#include "CommonBaseLib/OdbcArchitecture.h"
