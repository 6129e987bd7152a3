// StorageCatalogReader: catalog queries of the storage read-back on one pooled statement.
#include "StorageCatalogReader.h"

#include <sqlext.h>

#include "CatalogTextRefusal.h"
#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/ExecuteSql.h"

namespace Orlevant::TargetAccess {

// Runs the catalog queries of one object on one statement and sorts each fetch into row, end or
// failure. A caller connects first, then executes, binds its columns and fetches; executing drops
// the bindings of the query before, so binding has to follow it. The text of the running query is
// kept because later fetches report under it. The operations and the object are held by reference
// and must outlive the reader.
StorageCatalogReader::StorageCatalogReader(TargetOperations& operations, const structVxlObject& object)
    : operations_(operations), object_(object) {}

bool StorageCatalogReader::Connect() {
    target_.emplace(operations_, object_.connectKey);
    return target_->Acquired();
}

bool StorageCatalogReader::Execute(const CatalogQuery& query, const char* messageFormat) {
    sql_ = query.text;
    CloseCursorAndUnbind(target_->Handle());
    // Mirrors the unbinding above: an entry left here would make RefusalOfRow look at a column of
    // the previous query, whose TextColumn may already be gone.
    texts_.clear();
    BindCatalogValues(*target_, query, object_.effectiveDbType);
    operations_.lastRetCode = ExecuteSql(target_->Handle(), query.text);
    return !Reported(operations_.lastRetCode, messageFormat, true);
}

void StorageCatalogReader::Bind(int column, TextColumn& text, const char* description) {
    target_->Bind(column, text);
    texts_[column] = {&text, description};
}

FetchResult StorageCatalogReader::Fetch(const char* messageFormat) {
    operations_.lastRetCode = SQLFetch(target_->Handle());
    if (SQL_SUCCEEDED(operations_.lastRetCode)) {
        // A driver tells a cut value with success and a warning: the row is had, its text is not.
        return ReportCatalogRefusal(operations_, target_->Handle(), sql_, RefusalOfRow()) ? FetchResult::Failed
                                                                                           : FetchResult::Row;
    }
    // Without a message a failed fetch also ends the rows unreported; only lastRetCode still tells
    // it from SQL_NO_DATA.
    if (operations_.lastRetCode == SQL_NO_DATA || messageFormat == nullptr) {
        return FetchResult::End;
    }
    return Reported(operations_.lastRetCode, messageFormat, false) ? FetchResult::Failed : FetchResult::Row;
}

FetchResult StorageCatalogReader::ReadFirstText(const CatalogQuery& query, const char* executeMessage, int width,
                                                const char* description, CString& text) {
    if (!Execute(query, executeMessage)) {
        return FetchResult::Failed;
    }
    TextColumn first(width + 1);
    Bind(1, first, description);
    const FetchResult fetched = Fetch(nullptr);
    // On End and Failed the caller's text stays as it was, so the result must be looked at before
    // the text.
    if (fetched == FetchResult::Row) {
        text = first.Value();
    }
    // The column goes with this call: nothing may stay bound to it.
    SQLFreeStmt(target_->Handle(), SQL_UNBIND);
    // Drops the pointer to the local column, which a later Fetch would otherwise follow after its
    // destruction.
    texts_.clear();
    return fetched;
}

FetchResult StorageCatalogReader::FetchRequired(const char* messageFormat) {
    const FetchResult fetched = Fetch(messageFormat);
    if (fetched != FetchResult::End) {
        return fetched;
    }
    // Fetch passes over the end of the rows in silence, so the missing row is reported here under
    // its own code.
    return Reported(SQL_NO_DATA, messageFormat, false) ? FetchResult::Failed : FetchResult::End;
}

CString StorageCatalogReader::Message(const char* messageFormat) const {
    CString message;
    message.Format(messageFormat, object_.typeName.GetString(), object_.qualifiedName.GetString());
    return message;
}

CString StorageCatalogReader::RefusalOfRow() const {
    // The map is ordered by column number, so with several bad texts the lowest column is the one
    // named.
    for (const auto& [column, described] : texts_) {
        if (!described.first->TooLong() && !described.first->HoldsNul()) {
            continue;
        }
        CString what;
        what.Format("%s of %s %s", described.second, object_.typeName.GetString(),
                    object_.qualifiedName.GetString());
        const CString refusal = CatalogTextRefusal(*described.first, what);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
    }
    return CString();
}

bool StorageCatalogReader::Reported(SQLRETURN rc, const char* messageFormat, bool ignoreNative100) {
    return target_->Failed(rc, sql_, Message(messageFormat), {.ignoreNative100 = ignoreNative100});
}

}  // namespace Orlevant::TargetAccess
