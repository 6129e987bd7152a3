// The stored-form check of repository values on SQLite, and its run on a pool statement.
#include "RepositoryAccess/StoredValueCheck.h"

#include <utility>

#include "DbmsName.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaStatement.h"

namespace {

// SQLite's own view of one value: true when it is not in the column's form.
CString FaultCondition(const StoredColumn& column) {
    switch (column.form) {
        case StoredForm::Text: return "instr(" + column.name + ", char(0)) > 0";
        case StoredForm::WholeNumber: return "typeof(" + column.name + ") NOT IN ('integer', 'null')";
    }
    return "0";
}

}  // namespace

StoredValueCheck::StoredValueCheck(std::vector<StoredColumn> columns, CString source)
    : columns_(std::move(columns)), source_(std::move(source)) {}

CString StoredValueCheck::Sql() const {
    CString sql = "SELECT CASE";
    for (size_t i = 0; i < columns_.size(); ++i) {
        sql.AppendFormat(" WHEN %s THEN %zu", FaultCondition(columns_[i]).GetString(), i + 1);
    }
    return sql + " ELSE 0 END " + source_;
}

bool StoredValueCheck::TakeAnswer(int answer) {
    ++rows_;
    if (answer < 1 || static_cast<size_t>(answer) > columns_.size()) {
        return false;
    }
    faultRow_ = rows_;
    faultColumn_ = answer;
    return true;
}

CString StoredValueCheck::Refusal() const {
    const StoredColumn& column = FaultColumn();
    if (column.form == StoredForm::Text) {
        return NulRefusal(column.name, faultRow_);
    }
    CString refusal;
    refusal.Format("The value of %s in row %ld is not a whole number; it is never used as a key.",
                   column.name.GetString(), faultRow_);
    return refusal;
}

bool StoresValuesLoosely(SQLHDBC connection) { return DbmsName(connection) == "SQLite"; }

bool RefuseStoredValueFaults(MetaStatement& statement, StoredValueCheck& check, const CString& failureMessage) {
    if (!RunStoredValueCheck(statement, check, failureMessage)) {
        return false;
    }
    if (check.FaultRow() == 0) {
        return true;
    }
    statement.Meta().lastError = check.Refusal();
    statement.Meta().TraceMessage(statement.Meta().lastError);
    return false;
}
