// The stored-form check of repository values on SQLite.
#include "RepositoryAccess/StoredValueCheck.h"

#include <utility>

#include "RepositoryAccess/BoundTextColumns.h"

namespace {

// SQLite's own view of one value: true when it has the fault.
CString FaultCondition(const CString& column, StoredFault fault) {
    // Each condition becomes one WHEN test. SQLite takes a WHEN only if its condition is true, so
    // a NULL column passes the Nul test, where instr gives NULL.
    switch (fault) {
        case StoredFault::Bytes: return "typeof(" + column + ") = 'blob'";
        case StoredFault::Nul: return "instr(" + column + ", char(0)) > 0";
        // NULL is allowed; real, text and blob values are faults, so a stored 3.0 of type real is
        // refused too.
        case StoredFault::NotWhole: return "typeof(" + column + ") NOT IN ('integer', 'null')";
    }
    // A value outside the enum gives a condition that is false for each row.
    return "0";
}

}  // namespace

StoredValueCheck::StoredValueCheck(std::vector<StoredColumn> columns, CString source,
                                   std::vector<CString> parameters, CString with)
    : columns_(std::move(columns)),
      source_(std::move(source)),
      parameters_(std::move(parameters)),
      with_(std::move(with)) {
    // The order of faults_ fixes the numbers the query answers with: a Text column followed by a
    // column of another form gives Bytes = 1, Nul = 2, NotWhole = 3.
    for (size_t column = 0; column < columns_.size(); ++column) {
        if (columns_[column].form == StoredForm::Text) {
            faults_.push_back({column, StoredFault::Bytes});
            faults_.push_back({column, StoredFault::Nul});
        } else {
            faults_.push_back({column, StoredFault::NotWhole});
        }
    }
}

CString StoredValueCheck::Sql() const {
    CString sql = with_ + "SELECT CASE";
    for (size_t i = 0; i < faults_.size(); ++i) {
        // CASE stops at the first true condition, so a blob counts as Bytes before Nul is tried.
        // Numbering from 1 keeps 0 free for a row without a fault.
        sql.AppendFormat(" WHEN %s THEN %zu", FaultCondition(columns_[faults_[i].column].name, faults_[i].fault).GetString(),
                         i + 1);
    }
    return sql + " ELSE 0 END " + source_;
}

bool StoredValueCheck::TakeAnswer(int answer) {
    // Sound rows are counted too, so the row number in a refusal is right only if each row's
    // answer is passed in, in result order.
    ++rows_;
    // Only 1 to faults_.size() names a fault; 0 and anything out of range leave the recorded fault
    // as it was.
    if (answer < 1 || static_cast<size_t>(answer) > faults_.size()) {
        return false;
    }
    faultRow_ = rows_;
    faultAnswer_ = static_cast<size_t>(answer);
    return true;
}

// Call this after TakeAnswer has returned true, because that is where faultRow_ is set. A
// non-empty shown replaces the column's own name in the message.
CString StoredValueCheck::Refusal(const CString& shown) const {
    const CString& column = shown.IsEmpty() ? FaultColumn().name : shown;
    CString refusal;
    switch (Fault()) {
        case StoredFault::Nul:
            return NulRefusal(column, faultRow_);
        case StoredFault::Bytes:
            return BytesRefusal(column, faultRow_);
        case StoredFault::NotWhole:
            refusal.Format("The value of %s in row %ld is not a whole number; it is never used as a key.",
                           column.GetString(), faultRow_);
            break;
    }
    return refusal;
}

