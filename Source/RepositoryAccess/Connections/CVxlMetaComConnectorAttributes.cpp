// The name-value pairs stored with a Hadoop connection, and the connector names.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ConnectorAttributes.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "WrittenTexts.h"

namespace {

// Keeps the name-value pairs of a Hadoop connection as one text in a table attribute, each name
// and each value followed by this marker, and translates connector codes to display names and
// back. Reading splits the text at the markers; writing first refuses what could not be split
// again, then joins the pairs. Failures leave their reason in one shared error text, which
// GetHadoopAttributeError returns. The connector lookups find nothing until
// InitializeHadoopConnectorNames has filled both maps.
const CString kPairMarker = "[VXH]";

// The failure text of the last read or write of the pairs, shared by every
// repository-access object; used from one thread.
CString hadoopAttributeError;

std::map<CString, CString> connectorDisplayNames;  // by code
std::map<CString, CString> connectorCodes;         // by display name

// A name or value that holds the marker would split into other pairs when read.
bool RefuseMarkedText(const HadoopAttributeMap& attributes) {
    for (const auto& [name, value] : attributes) {
        if (name.Find(kPairMarker) >= 0 || value.Find(kPairMarker) >= 0) {
            hadoopAttributeError.Format("The Hadoop connection attribute %s holds \"[VXH]\" and cannot be stored.",
                                        name.GetString());
            return true;
        }
    }
    return false;
}

bool LookUp(const std::map<CString, CString>& names, const CString& key, CString& value) {
    const auto found = names.find(key);
    // A missing key leaves value untouched, and the getters rely on this to keep a caller's
    // default.
    if (found == names.end()) {
        return false;
    }
    value = found->second;
    return true;
}

}  // namespace

bool GetHadoopAttributeText(const HadoopAttributeMap& attributes, const CString& name, CString& text) {
    return LookUp(attributes, name, text);
}

bool GetHadoopAttributeFlag(const HadoopAttributeMap& attributes, const CString& name, std::int32_t& flag) {
    CString text;
    if (!LookUp(attributes, name, text)) {
        return false;
    }
    // Only the exact text "1" sets the flag; "0", an empty text or "true" give 0. An absent pair
    // returns above and leaves flag as it was.
    flag = text == "1" ? 1 : 0;
    return true;
}

bool CVxlMetaCom::ReadHadoopAttributes(int connectKey, HadoopAttributeMap& attributes) {
    CString text;
    int found = 0;
    if (!GetTableAttribute(connectKey, RequestConnectorAttributes, text, found)) {
        hadoopAttributeError = lastError;
        return false;
    }
    // A connection that never had pairs is no error: the result is true and the map stays as the
    // caller passed it.
    if (found == 0) {
        return true;
    }
    if (text.IsEmpty()) {
        hadoopAttributeError = "Empty Hadoop connection attributes";
        return false;
    }
    const int markerLength = kPairMarker.GetLength();
    int position = 0;
    // In "a[VXH]1[VXH]" the name ends at 1 and the value at 7, so Mid(6, 1) gives "1" and position
    // becomes 12, the length of the text.
    for (int nameEnd = text.Find(kPairMarker); nameEnd >= 0; nameEnd = text.Find(kPairMarker, position)) {
        const CString name = text.Mid(position, nameEnd - position);
        const int valueEnd = text.Find(kPairMarker, nameEnd + markerLength);
        if (valueEnd < 0) {
            hadoopAttributeError.Format("Malformed Hadoop connection attributes; missing terminator following %s'",
                                        name.GetString());
            return false;
        }
        // A name that occurs twice keeps its last value. Pairs stored here stay in the map even if
        // a later one turns out malformed.
        attributes[name] = text.Mid(nameEnd + markerLength, valueEnd - nameEnd - markerLength);
        position = valueEnd + markerLength;
    }
    if (position != text.GetLength()) {
        // Trailing text, or no pair at all: say so rather than fail without a reason.
        hadoopAttributeError = "Malformed Hadoop connection attributes; text follows the last complete pair";
        return false;
    }
    hadoopAttributeError.Empty();
    return true;
}

bool CVxlMetaCom::WriteHadoopAttributes(int connectKey, const HadoopAttributeMap& attributes) {
    // This refusal sets hadoopAttributeError but not lastError, so callers get its reason from
    // GetHadoopAttributeError.
    if (RefuseMarkedText(attributes)) {
        return false;
    }
    for (const auto& [name, value] : attributes) {
        const CString field = CString("The Hadoop connection attribute ") + name.GetString();
        if (ReportRefusal(*this, UnwritableTextRefusal({{name, field}, {value, field}}))) {
            hadoopAttributeError = lastError;
            return false;
        }
    }
    CString text;
    for (const auto& [name, value] : attributes) {
        // The marker is spelled out here and must stay equal to kPairMarker, by which
        // ReadHadoopAttributes splits the text.
        text.AppendFormat("%s[VXH]%s[VXH]", name.GetString(), value.GetString());
    }
    if (!SetTableAttribute(connectKey, RequestConnectorAttributes, text)) {
        hadoopAttributeError = lastError;
        return false;
    }
    hadoopAttributeError.Empty();
    return true;
}

CString CVxlMetaCom::GetHadoopAttributeError() { return hadoopAttributeError; }

void CVxlMetaCom::InitializeHadoopConnectorNames() {
    connectorDisplayNames[HadoopConnector::None] = "No Connector (Native SSH)";
    connectorDisplayNames[HadoopConnector::OracleSqlForHdfs] = "Oracle SQL Connector for HDFS";
    connectorDisplayNames[HadoopConnector::OracleLoader] = "Oracle Loader for Hadoop";
    for (const auto& [code, displayName] : connectorDisplayNames) {
        // The reverse map is built from the first one, so the names above must be set before.
        // emplace keeps the first code should two codes share a display name.
        connectorCodes.emplace(displayName, code);
    }
}

bool CVxlMetaCom::GetHadoopConnectorDisplayName(const CString& code, CString& displayName) {
    return LookUp(connectorDisplayNames, code, displayName);
}

bool CVxlMetaCom::GetHadoopConnectorCode(const CString& displayName, CString& code) {
    return LookUp(connectorCodes, displayName, code);
}
