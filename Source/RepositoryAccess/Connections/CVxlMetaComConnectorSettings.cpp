// Typed getters and setters over the pairs of a Hadoop connection: QRA, Oracle connectors and Sqoop.
#include <initializer_list>
#include <utility>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ConnectorAttributes.h"

namespace {

using NamedText = std::pair<const CString&, CString&>;
using NamedValue = std::pair<CString, CString>;

// Fills each output from its pair; with clearMissing an absent pair empties it,
// otherwise it keeps the caller's value.
void FillTexts(const HadoopAttributeMap& attributes, std::initializer_list<NamedText> outputs, bool clearMissing) {
    for (const auto& [name, output] : outputs) {
        if (clearMissing) {
            // The output is emptied before the lookup because a missing pair leaves it untouched;
            // this is the only thing that removes the caller's old value.
            output.Empty();
        }
        GetHadoopAttributeText(attributes, name, output);
    }
}

// Any value but 0 is written as "1", the one text GetHadoopAttributeFlag reads as set, so a flag
// of 5 comes back as 1.
const char* FlagText(std::int32_t flag) { return flag != 0 ? "1" : "0"; }

// Reads the stored pairs, sets the group's pairs and writes them all back, so the
// other groups stay as they are. Pairs that cannot be read are left alone: writing
// back only what was parsed would lose the rest.
bool ReplacePairs(CVxlMetaCom& meta, int connectKey, std::initializer_list<NamedValue> values) {
    HadoopAttributeMap attributes;
    // A connection with no pairs stored yet also reads successfully, with an empty map, so its
    // first group can be written this way.
    if (!meta.ReadHadoopAttributes(connectKey, attributes)) {
        return false;
    }
    for (const auto& [name, value] : values) {
        // Adds the pair or overwrites the one of that name. An empty value still replaces the old
        // one; no pair is removed here.
        attributes[name] = value;
    }
    return meta.WriteHadoopAttributes(connectKey, attributes);
}

}  // namespace

// The outputs are filled even when the read fails, from the pairs parsed up to that point, so
// check the result. Settings without a pair keep what the caller put in, which lets defaults be
// set beforehand.
bool CVxlMetaCom::GetQraConnectionSettings(int connectKey, structVxlQraConnectionSettings& settings) {
    HadoopAttributeMap attributes;
    const bool read = ReadHadoopAttributes(connectKey, attributes);
    FillTexts(attributes,
              {{ConnectorProperty::QraHost, settings.host},
               {ConnectorProperty::QraPort, settings.port},
               {ConnectorProperty::QraContext, settings.context},
               {ConnectorProperty::QraSqoopBaseTargetDir, settings.sqoopBaseTargetDir}},
              false);
    return read;
}

// All four pairs are replaced together. To change one of them, read the settings first, or the
// fields left empty overwrite the stored ones.
bool CVxlMetaCom::SetQraConnectionSettings(int connectKey, const structVxlQraConnectionSettings& settings) {
    return ReplacePairs(*this, connectKey,
                        {{ConnectorProperty::QraHost, settings.host},
                         {ConnectorProperty::QraPort, settings.port},
                         {ConnectorProperty::QraContext, settings.context},
                         {ConnectorProperty::QraSqoopBaseTargetDir, settings.sqoopBaseTargetDir}});
}

// Unlike the QRA settings, a path without a pair comes back empty, so nothing the caller had in
// these strings survives.
bool CVxlMetaCom::GetOracleConnectorPaths(int connectKey, CString& adminPath, CString& authPath) {
    HadoopAttributeMap attributes;
    const bool read = ReadHadoopAttributes(connectKey, attributes);
    FillTexts(attributes, {{ConnectorProperty::OracleAdminPath, adminPath}, {ConnectorProperty::OracleAuthPath, authPath}},
              true);
    return read;
}

// Both paths are written in one pass over the stored text, so either both change or, when the read
// or a check refuses, neither does.
bool CVxlMetaCom::SetOracleConnectorPaths(int connectKey, const CString& adminPath, const CString& authPath) {
    return ReplacePairs(*this, connectKey,
                        {{ConnectorProperty::OracleAdminPath, adminPath}, {ConnectorProperty::OracleAuthPath, authPath}});
}

bool CVxlMetaCom::GetOracleLogPath(int connectKey, CString& logPath) {
    HadoopAttributeMap attributes;
    const bool read = ReadHadoopAttributes(connectKey, attributes);
    // The path is emptied first, so after a failed read it holds either the pair parsed before the
    // fault or nothing.
    FillTexts(attributes, {{ConnectorProperty::OracleLogPath, logPath}}, true);
    return read;
}

bool CVxlMetaCom::SetOracleLogPath(int connectKey, const CString& logPath) {
    // A group of one pair still goes through the read and write of the whole text, since all
    // groups of the connection share it.
    return ReplacePairs(*this, connectKey, {{ConnectorProperty::OracleLogPath, logPath}});
}

// An object name that has no pair comes back empty. On a false result the three may be a mix of
// names already parsed and empty ones.
bool CVxlMetaCom::GetOracleConnectorObjects(int connectKey, CString& binObject, CString& dataObject,
                                            CString& logObject) {
    HadoopAttributeMap attributes;
    const bool read = ReadHadoopAttributes(connectKey, attributes);
    FillTexts(attributes,
              {{ConnectorProperty::OracleBinObject, binObject},
               {ConnectorProperty::OracleDataObject, dataObject},
               {ConnectorProperty::OracleLogObject, logObject}},
              true);
    return read;
}

// The names are the same three that GetOracleConnectorObjects reads; a pair renamed in one of the
// two methods would no longer be found by the other.
bool CVxlMetaCom::SetOracleConnectorObjects(int connectKey, const CString& binObject, const CString& dataObject,
                                            const CString& logObject) {
    return ReplacePairs(*this, connectKey,
                        {{ConnectorProperty::OracleBinObject, binObject},
                         {ConnectorProperty::OracleDataObject, dataObject},
                         {ConnectorProperty::OracleLogObject, logObject}});
}

// Flags and connection manager without a pair keep the caller's values, so initialise settings
// before the call. The flags go through GetHadoopAttributeFlag, as they are numbers in the struct
// but "1" or "0" in the store.
bool CVxlMetaCom::GetSqoopSettings(int connectKey, structVxlSqoopSettings& settings) {
    HadoopAttributeMap attributes;
    const bool read = ReadHadoopAttributes(connectKey, attributes);
    GetHadoopAttributeFlag(attributes, ConnectorProperty::SqoopOmitDriver, settings.omitDriver);
    FillTexts(attributes, {{ConnectorProperty::SqoopConnectionManager, settings.connectionManager}}, false);
    GetHadoopAttributeFlag(attributes, ConnectorProperty::SqoopQualifyTable, settings.qualifyTable);
    GetHadoopAttributeFlag(attributes, ConnectorProperty::SqoopExportColumns, settings.exportColumns);
    return read;
}

// Flags are turned into text by FlagText, so all four values can pass through ReplacePairs as
// strings. All four are written, including those the caller did not mean to change.
bool CVxlMetaCom::SetSqoopSettings(int connectKey, const structVxlSqoopSettings& settings) {
    return ReplacePairs(*this, connectKey,
                        {{ConnectorProperty::SqoopOmitDriver, FlagText(settings.omitDriver)},
                         {ConnectorProperty::SqoopConnectionManager, settings.connectionManager},
                         {ConnectorProperty::SqoopQualifyTable, FlagText(settings.qualifyTable)},
                         {ConnectorProperty::SqoopExportColumns, FlagText(settings.exportColumns)}});
}
