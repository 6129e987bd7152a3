// StorageCatalogReader: one pooled statement on which the storage read-back runs its catalog queries.
#pragma once

#include <map>
#include <optional>

#include "CatalogNameCondition.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// Runs the catalog queries of one object on one pooled connection of its key and
// reports each failure through TargetOperations with the query as caption and the
// step's message (formatted with the object's type name and qualified name) with
// the driver text. The statement is held by a TargetStatement, so it is given back
// once on every path.
class StorageCatalogReader {
public:
    StorageCatalogReader(TargetOperations& operations, const structVxlObject& object);

    // False when no connection can be had; the view has been told.
    bool Connect();
    bool IsConnected() const { return target_ && target_->Acquired(); }
    int Slot() const { return target_->Slot(); }
    // Closes the previous cursor and runs the query with its values as parameters;
    // false once a failure (a native code of 100 aside) has been reported with the message.
    bool Execute(const CatalogQuery& query, const char* messageFormat);
    // Binds text to the column until the next Execute; each row fetched into it is
    // refused when its value is not whole, named "<description> of <type> <name>".
    void Bind(int column, TextColumn& text, const char* description);
    void Bind(int column, IntColumn& number) { target_->Bind(column, number); }
    // The next row. A failed fetch is reported with the message; without a message
    // it counts as the end of the rows. A row whose bound text was cut by the driver
    // or holds a NUL is reported (lastError tells) and gives Failed: the catalog's
    // name or text is never handed on in another form.
    FetchResult Fetch(const char* messageFormat);
    // Runs sql and fetches the first column of its first row as text (at most
    // width characters, described as Bind describes it) without judging the fetch:
    // Row with the text, End when there is none, Failed once the execution's failure
    // or the text's refusal is reported.
    FetchResult ReadFirstText(const CatalogQuery& query, const char* executeMessage, int width,
                              const char* description, CString& text);
    // The one row a query must give: no row is reported as a failure with the message.
    FetchResult FetchRequired(const char* messageFormat);

private:
    CString Message(const char* messageFormat) const;
    // The refusal of the first bound text of the row fetched that is not whole.
    CString RefusalOfRow() const;
    bool Reported(SQLRETURN rc, const char* messageFormat, bool ignoreNative100);

    TargetOperations& operations_;
    const structVxlObject& object_;
    std::optional<TargetStatement> target_;
    CString sql_;
    std::map<int, std::pair<const TextColumn*, const char*>> texts_;
};

}  // namespace Orlevant::TargetAccess
