// Name-value pairs of a Hadoop connection: property names, settings records and connector names.
#pragma once

#include <cstdint>
#include <map>

#include "Platform/Mfc/CString.h"

// The pairs of one connection, by name in ascending order.
using HadoopAttributeMap = std::map<CString, CString>;

// The names under which the settings are stored.
namespace ConnectorProperty {
inline const CString Type = "CP_Type";
inline const CString QraHost = "CP_QRA_Host";
inline const CString QraPort = "CP_QRA_Port";
inline const CString QraContext = "CP_QRA_Context";
inline const CString QraSqoopBaseTargetDir = "CP_QRA_SqoopBaseTargetDir";
inline const CString OracleAdminPath = "CP_ORA_AdminPath";
inline const CString OracleAuthPath = "CP_ORA_AuthPath";
inline const CString OracleLogPath = "CP_ORA_LogPath";
inline const CString OracleBinObject = "CP_ORA_BinObj";
inline const CString OracleDataObject = "CP_ORA_DataObj";
inline const CString OracleLogObject = "CP_ORA_LogObj";
inline const CString SqoopOmitDriver = "CP_Sqoop_OmitDriver";
inline const CString SqoopConnectionManager = "CP_Sqoop_ConnMgr";
inline const CString SqoopQualifyTable = "CP_Sqoop_QualifyTable";
inline const CString SqoopExportColumns = "CP_Sqoop_ExportColumns";
}  // namespace ConnectorProperty

// The connector codes a Hadoop connection names.
namespace HadoopConnector {
inline const CString None = "NoConnector";
inline const CString OracleSqlForHdfs = "Oracle_OSCH";
inline const CString OracleLoader = "Oracle_OLH";
}  // namespace HadoopConnector

struct structVxlQraConnectionSettings {
    CString host;
    CString port;
    CString context;
    CString sqoopBaseTargetDir;
};

struct structVxlSqoopSettings {
    std::int32_t omitDriver = 0;
    CString connectionManager;
    std::int32_t qualifyTable = 0;
    std::int32_t exportColumns = 0;
};

// The value of name; false, text untouched, when the map has no such pair.
bool GetHadoopAttributeText(const HadoopAttributeMap& attributes, const CString& name, CString& text);
// 1 when the value is exactly "1", else 0; false, flag untouched, when absent.
bool GetHadoopAttributeFlag(const HadoopAttributeMap& attributes, const CString& name, std::int32_t& flag);
