// Where a script prefers to run: the stored codes and their display names.
#pragma once

#include "Platform/Mfc/CString.h"

struct HostPreference {
    const char* code;
    const char* name;
};

inline constexpr HostPreference HostPreferences[] = {
    {"WIN", "Windows Only"},
    {"WANY", "Windows Preferred"},
    {"UNIX", "Unix Only"},
    {"UANY", "Unix Preferred"},
};

// Lookups ignore letter case; an unknown code or name gives the empty text.
CString HostPreferenceName(const CString& code);
CString HostPreferenceCode(const CString& name);
bool IsHostPreferenceCode(const CString& text);
bool IsHostPreferenceName(const CString& text);
