// Expansion and construction of environment references.
#include "_COMMON/EnvironmentReference.h"

#include <optional>

#include "Platform/Env/Environment.h"

namespace {

const char kReferencePrefix[] = "VXENV~";
const int kReferencePrefixLength = 6;
// Values are read through a buffer of this size; a longer one counts as not set.
const size_t kValueBufferSize = 1024;

std::optional<CString> LookupVariable(const CString& name) {
    const auto value = Platform::Env::GetEnvironmentVariable(name.str());
    if (!value || value->size() >= kValueBufferSize) {
        return std::nullopt;
    }
    return CString(*value);
}

}  // namespace

void ExpandEnvironmentReference(CString& value) {
    if (value.Left(kReferencePrefixLength) != kReferencePrefix) {
        return;
    }
    // The last character is taken for the closing "~", whatever it is.
    const CString name = value.Mid(kReferencePrefixLength, value.GetLength() - kReferencePrefixLength - 1);
    if (const auto variable = LookupVariable(name)) {
        value = *variable;
    }
}

CString MakeEnvironmentReference(CString name) {
    if (name.IsEmpty()) {
        return CString();
    }
    CString reference;
    reference.Format("VXENV~%s~", name.GetString());
    return reference;
}

CString GetEnvironmentValue(CString name, int* found) {
    *found = 0;
    const auto variable = LookupVariable(name);
    if (!variable) {
        return CString();
    }
    *found = 1;
    return *variable;
}

bool SetEnvironmentValue(CString name, CString value, bool remove) {
    if (remove) {
        return Platform::Env::RemoveEnvironmentVariable(name.str());
    }
    return Platform::Env::SetEnvironmentVariable(name.str(), value.str());
}
