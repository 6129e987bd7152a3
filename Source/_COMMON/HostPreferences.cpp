// Where a script prefers to run: the stored codes and their display names.
#include "_COMMON/HostPreferences.h"

namespace {

// Looks up host preferences from code to name and from name to code by scanning the
// HostPreferences table without regard to case. The finders return a pointer to the first match,
// or null when there is none, which the public functions turn into an empty string or false.
const HostPreference* FindByCode(const CString& code) {
    // Bound by reference, so the address returned is the table element's and not that of a loop
    // copy.
    for (const HostPreference& preference : HostPreferences) {
        if (code.CompareNoCase(preference.code) == 0) {
            return &preference;
        }
    }
    return nullptr;
}

const HostPreference* FindByName(const CString& name) {
    for (const HostPreference& preference : HostPreferences) {
        if (name.CompareNoCase(preference.name) == 0) {
            return &preference;
        }
    }
    return nullptr;
}

}  // namespace

CString HostPreferenceName(const CString& code) {
    const HostPreference* preference = FindByCode(code);
    return preference != nullptr ? CString(preference->name) : CString();
}

CString HostPreferenceCode(const CString& name) {
    const HostPreference* preference = FindByName(name);
    return preference != nullptr ? CString(preference->code) : CString();
}

bool IsHostPreferenceCode(const CString& text) { return FindByCode(text) != nullptr; }

bool IsHostPreferenceName(const CString& text) { return FindByName(text) != nullptr; }
