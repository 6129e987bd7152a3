// TestOdbcConnect: one trial connection to a data source, outside the repository pool.
#pragma once

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "Platform/Mfc/CString.h"

// Connects once to a data source and tells the database it opens in; the empty
// text on any failure. Nothing stays allocated.
CString TestOdbcConnect(const char* dsn, const char* user, const char* password, Orlevant::OdbcArchitecture arch);
