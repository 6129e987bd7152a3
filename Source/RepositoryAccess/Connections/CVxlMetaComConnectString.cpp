// Connect strings of a connection: SSAS, SSIS and JDBC connection strings in one text.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <optional>

#include "FixedWidthEntry.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlConnection.h"

namespace {

constexpr int kConnectionLengthWidth = 4;
const char kOleDbName[] = "OLEDB";

CString Trimmed(CString text) {
    text.Trim();
    return text;
}

CString NumberedSsisKey(unsigned number) {
    CString key;
    key.Format("SSISCON%u", number);
    return key;
}

}  // namespace

// Never fails; the JDBC members change only when their keys are present.
void CVxlMetaCom::ParseConnectString(structVxlConnectString& connectString) {
    const CString& text = connectString.text;
    connectString.ssisConnections.clear();
    connectString.ssasConnection.Empty();
    // Any of these keys marks the keyed form; without them the text is a connect
    // string written before the keys existed, and it is the OLE DB one.
    bool keyed = false;

    if (const std::optional<CString> value = ReadFixedWidthText(text, "SSASCON=", kConnectionLengthWidth)) {
        keyed = true;
        if (!value->IsEmpty()) {
            connectString.ssasConnection = Trimmed(*value);
        }
    }
    if (const std::optional<CString> value = ReadFixedWidthText(text, "SSISCON=", kConnectionLengthWidth)) {
        keyed = true;
        if (!value->IsEmpty()) {
            connectString.ssisConnections[kOleDbName] = Trimmed(*value);
        }
    }
    for (unsigned number = 1;; ++number) {
        const CString entry = GetOptionText(text, NumberedSsisKey(number), "");
        if (entry.IsEmpty()) {
            break;
        }
        keyed = true;
        const int colon = entry.Find(':');
        if (colon > 0) {
            connectString.ssisConnections[entry.Left(colon).str()] = entry.Mid(colon + 1);
        }
    }
    if (const std::optional<CString> value = ReadFixedWidthText(text, "JDBCCON=", kConnectionLengthWidth)) {
        keyed = true;
        if (!value->IsEmpty()) {
            connectString.jdbcConnection = Trimmed(*value);
        }
    }
    if (const std::optional<CString> value = ReadFixedWidthText(text, "JDBCDRV=", kConnectionLengthWidth)) {
        if (!value->IsEmpty()) {
            connectString.jdbcDriver = Trimmed(*value);
        }
        return;
    }
    if (!keyed) {
        connectString.ssisConnections[kOleDbName] = Trimmed(text);
    }
}

// Never fails. Named SSIS connections are numbered in the byte order of their names.
void CVxlMetaCom::FormatConnectString(structVxlConnectString& connectString) {
    CString& text = connectString.text;
    text.Empty();
    AppendOptionText(text, "SSASCON", connectString.ssasConnection, kConnectionLengthWidth, 0, false);
    const auto oleDb = connectString.ssisConnections.find(kOleDbName);
    if (oleDb != connectString.ssisConnections.end()) {
        AppendOptionText(text, "SSISCON", oleDb->second, kConnectionLengthWidth, 0, false);
    }
    unsigned number = 0;
    for (const auto& [name, connection] : connectString.ssisConnections) {
        if (name == kOleDbName) {
            continue;
        }
        CString value;
        value.Format("%s:%s", name.c_str(), connection.GetString());
        AppendOptionText(text, NumberedSsisKey(++number), value, kConnectionLengthWidth, 0, false);
    }
    AppendOptionText(text, "JDBCCON", connectString.jdbcConnection, kConnectionLengthWidth, 0, false);
    AppendOptionText(text, "JDBCDRV", connectString.jdbcDriver, kConnectionLengthWidth, 0, false);
}
