// Text forms of the ODBC data source architecture.
#include "CommonBaseLib/OdbcArchitecture.h"

#include <stdexcept>

#include "CommonBaseLib/Utf8Conversion.h"

namespace Orlevant {

// Converts the architecture to and from text through one two-entry table, indexed by the enum's
// numeric value, so reordering the table or renumbering the enum changes the mapping both ways.
// The UTF-8 functions convert the text and leave the lookup to the wide ones.
const std::wstring OdbcArchitectureNames[2] = {L"32", L"64"};
const std::wstring VxEnvPrefixW = L"VXENV~";
const std::wstring BearerSchemeW = L"Bearer";

std::wstring OdbcArchitectureToWString(OdbcArchitecture architecture) {
    const auto index = static_cast<std::int32_t>(architecture);
    // The enum can hold any 32-bit number after a cast, so both ends are checked before indexing;
    // -1 and 2 both throw.
    if (index < 0 || index > 1) {
        throw std::out_of_range("Invalid architecture enum");
    }
    return OdbcArchitectureNames[index];
}

std::string OdbcArchitectureToUtf8(OdbcArchitecture architecture) {
    return Utf16ToUtf8(OdbcArchitectureToWString(architecture));
}

std::optional<OdbcArchitecture> OdbcArchitectureFromWString(const std::wstring& text) {
    for (std::int32_t index = 0; index < 2; ++index) {
        // The whole text must match, so " 64" and "064" find nothing.
        if (text == OdbcArchitectureNames[index]) {
            return static_cast<OdbcArchitecture>(index);
        }
    }
    return std::nullopt;
}

std::optional<OdbcArchitecture> OdbcArchitectureFromUtf8(const std::string& text) {
    return OdbcArchitectureFromWString(Utf8ToUtf16(text));
}

OdbcArchitecture OdbcArchitectureFromWStringOrThrow(const std::wstring& text) {
    const auto architecture = OdbcArchitectureFromWString(text);
    if (!architecture) {
        throw std::out_of_range("Invalid architecture string");
    }
    return *architecture;
}

}  // namespace Orlevant
