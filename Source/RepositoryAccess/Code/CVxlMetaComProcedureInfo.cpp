// Procedure information as a whole: header, target, connection, qualified and call names.
#include <sqlext.h>

#include <sstream>

#include "HeaderInfoQuery.h"
#include "QualifiedNamePart.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace {

const HeaderInfoNames kProcedureHeader{"ph_",
                                       "vx_pro_header",
                                       StoredText::ProcedureName,
                                       StoredText::ProcedureLockIndicator,
                                       StoredText::ProcedureType,
                                       StoredText::ProcedurePurpose,
                                       StoredText::ProcedureAuthor,
                                       StoredText::ProcedureStatus,
                                       StoredText::ProcedureCreateTime,
                                       StoredText::ProcedureUpdateTime,
                                       StoredText::ProcedureCompileTime,
                                       StoredText::ProcedureDocumentation};

bool IsSqlServerOrPdw(int dbType) { return dbType == DbSqlServer || dbType == DbPdw; }

void ResetProcedureInfo(structVxlProcedureInfo& info) {
    info.procConnectKey = 0;
    info.targetKey = 0;
    info.templateKey = 0;
    info.dbType = MetaDatabaseType;
    info.effectiveDbType = MetaDatabaseType;
    info.procDatabase.Empty();
    info.procSchema.Empty();
    info.procSqlName.Empty();
    info.callName.Empty();
    for (CString& spare : info.spareProcTexts) {
        spare.Empty();
    }
    info.terminator = MetaTerminator;
    info.parameters.clear();
}

// The name as the target calls it: database and schema before it, quoted when the
// target encapsulates identifiers, and the names SQL Server and Netezza call by.
void BuildProcedureNames(structVxlProcedureInfo& info, const structVxlTargetAttributes& attributes) {
    info.procSqlName.Empty();
    if (!info.procDatabase.IsEmpty()) {
        info.procSqlName = QualifiedNamePart(info.procDatabase, attributes);
        if (info.procSchema.IsEmpty() && IsSqlServerOrPdw(info.dbType)) {
            info.procSqlName += ".";
        }
    }
    if (!info.procSchema.IsEmpty()) {
        info.procSqlName += QualifiedNamePart(info.procSchema, attributes);
    }
    info.procSqlName += info.procName;
    if (info.dbType == DbNetezza) {
        info.callName = info.procName;
    } else if (IsSqlServerOrPdw(info.dbType)) {
        CString schema = info.procSchema;
        schema.TrimRight();
        info.callName = (schema.IsEmpty() ? CString() : schema + ".") + info.procName;
    } else {
        info.callName = info.procSqlName;
    }
}

// The procedure's row: the header's columns, its target's connection key and that
// connection's database.
struct ProcedureRow {
    HeaderInfoColumns columns{kProcedureHeader};
    IntColumn targetConnectKey;
    // Cut, the connection's database would qualify the procedure's name as another.
    StoredTextColumn databaseId{StoredText::ConnectionDatabase};

    void BindTo(MetaStatement& statement) {
        statement.Bind(7, targetConnectKey);
        databaseId.BindTo(statement, columns.Bind(statement, 8));
    }

    // The fetched row's texts into info, the connection's database and the
    // target's attributes; the refusal of the first its readers may not take.
    CString ReadTexts(structVxlProcedureInfo& info, CString& connectionDatabase,
                      structVxlTargetAttributes& attributes) const {
        CString owner;
        owner.Format("procedure %d", info.procKey);
        CString refusal = columns.ReadHeader(owner, info.procName, info.lockInd, info.procTypeCode);
        if (refusal.IsEmpty()) {
            refusal = columns.ReadTarget(owner, info.procDatabase, info.procSchema, &attributes.text);
        }
        if (refusal.IsEmpty()) {
            refusal = columns.ReadDescription(owner, info);
        }
        if (refusal.IsEmpty()) {
            refusal = databaseId.Read(connectionDatabase, "The connection database of " + owner);
        }
        return refusal;
    }

    // The fetched row's keys and database types into info, after its texts: a
    // procedure without a target runs on its own connection key, or on its template
    // key when it is a Teradata BTEQ procedure.
    void ReadKeys(structVxlProcedureInfo& info) const {
        info.targetKey = columns.targetKey.Value();
        info.procConnectKey = targetConnectKey.Value();
        if (info.targetKey <= 0) {
            info.procConnectKey =
                IsTeradataBteqProcedure(info.procTypeCode) ? columns.templateKey.Value() : columns.connectKey.Value();
        }
        info.dbType = HeaderInfoColumns::DbTypeOf(columns.firstDbType);
        info.effectiveDbType = HeaderInfoColumns::DbTypeOf(columns.secondDbType);
        info.templateKey = columns.templateKey.Value();
    }
};

// Whether the procedure runs on its own connection; a setting that cannot be
// asked for is no, but one that was read and is no letter is refused.
bool ReadOwnConnectionFlag(CVxlMetaCom& meta, structVxlProcedureInfo& info, int key, const CString& name) {
    MetaStatement statement(meta);
    info.useProcConnection = false;
    if (!statement.Acquired()) {
        return true;
    }
    const CString sql = "SELECT ta_ind_1 FROM " + MetaSchema + "vx_table_attributes  JOIN " + MetaSchema +
                        "vx_pro_header ON ph_obj_key=ta_obj_key " +
                        HeaderInfoWhere(kProcedureHeader, key, name, statement) + MetaTerminator;
    StoredTextColumn useConnection(StoredText::ProcedureOwnConnectionFlag);
    useConnection.BindTo(statement, 1);
    if (!SQL_SUCCEEDED(statement.ExecuteUnchecked(sql))) {
        return true;
    }
    CString what;
    what.Format("The own connection flag of procedure %d", info.procKey);
    for (long row = 1; SQL_SUCCEEDED(statement.FetchUnchecked()); ++row) {
        CString flag;
        const CString refusal =
            useConnection.HoldsNul() ? what + ": " + NulRefusal("ta_ind_1", row) : useConnection.Read(flag, what);
        if (ReportRefusal(meta, refusal)) {
            info.useProcConnection = false;
            return false;
        }
        info.useProcConnection = flag == "Y";
    }
    return true;
}

}  // namespace

bool CVxlMetaCom::GetProcedureInfo(structVxlProcedureInfo& info) {
    ResetProcedureInfo(info);
    if (info.procKey <= 0 && info.procName.IsEmpty()) {
        lastError = "No Procedure Key or Name Provided for call to Get Procedure Info";
        return false;
    }
    const int key = info.procKey;
    const CString name = info.procName;
    CString connectionDatabase;
    structVxlTargetAttributes attributes;
    {
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        const CString sql = "SELECT ph_obj_key, ph_name, ph_lock_ind, ph_type, ph_template_key, ph_connect_key, "
                            "dc_obj_key, dc_db_type_ind, dc_db_type_ind, "
                            "dt_target_key, dt_database, dt_schema, dt_tgt_attributes, " +
                            HeaderInfoDescriptionColumns(kProcedureHeader) + " ,dc_database_id " +
                            HeaderInfoJoins(kProcedureHeader) +
                            HeaderInfoWhere(kProcedureHeader, key, name, statement) + MetaTerminator;
        ProcedureRow row;
        row.BindTo(statement);
        bool found = false;
        CString refusal;
        if (!ReadRows(statement, sql, "Attempt to find Procedure info has failed!\n",
                      "Attempt to read Procedure info has failed!\n", [&] {
                          found = true;
                          info.procKey = row.columns.key.Value();
                          if (refusal.IsEmpty()) {
                              refusal = row.ReadTexts(info, connectionDatabase, attributes);
                          }
                          row.ReadKeys(info);
                      }) ||
            ReportRefusal(*this, refusal)) {
            return false;
        }
        if (!found) {
            lastError = "The specified procedure could not be found.";
            return false;
        }
    }

    ParseTargetAttributes(attributes);
    if (IsSqlServerOrPdw(info.dbType) && info.procDatabase.IsEmpty()) {
        info.procDatabase = connectionDatabase;
    }
    if (info.targetKey <= 0) {
        if (info.dbType == DbTeradata) {
            info.procDatabase = MetaDatabase;
        } else {
            GetCurrentSchema(info.procSchema, info.dbType, -1);
        }
    }
    BuildProcedureNames(info, attributes);
    return ReadOwnConnectionFlag(*this, info, key, name);
}

bool CVxlMetaCom::IsUpdateProcedureModified(int objectType, int objectKey) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    std::ostringstream text;
    text << "SELECT ph.ph_updated " << "FROM " << MetaSchema.str() << "vx_pro_header ph "
         << "JOIN vx_ZAAA_tab abc ON abc.vx_ZA_update_key = ph.ph_obj_key " << "WHERE abc.vx_ZA_obj_key = "
         << objectKey << MetaTerminator.str();
    const CString sql = ReplaceMetaTablePlaceholders(CString(text.str()), objectType, "TABLE");
    // A time cut at its width would still read as set; one longer than the reader
    // takes is no time it knows, and is refused rather than taken for one.
    StoredTextColumn updated(StoredText::ProcedureUpdateTime);
    updated.BindTo(statement, 1);
    const CString failure = "Unable to determine if the update procedure has been modified";
    const MetaCheck check{.appendDriverText = true, .ignoreNative100 = true};
    CString what;
    what.Format("The update time of the update procedure of object %d", objectKey);
    CString value, refusal;
    if (!ReadRows(
            statement, sql, failure, failure,
            [&] {
                value.Empty();
                refusal = updated.Read(value, what);
            },
            check)) {
        return false;
    }
    statement.Release();
    if (ReportRefusal(*this, refusal)) {
        return false;
    }
    // SQL Server stores "never" as its first day, 1900-01-01.
    if (MetaDatabaseType == DbSqlServer && value.Left(4) == "1900") {
        value.Empty();
    }
    return !value.IsEmpty();
}
