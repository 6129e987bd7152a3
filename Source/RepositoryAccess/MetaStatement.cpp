// The access pattern of every repository reader and writer.
#include "RepositoryAccess/MetaStatement.h"

#include <sqlext.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/StoredValueCheck.h"

namespace {

// The items of the column list of sql, a SELECT whose text ends with source,
// each as written: split at the commas outside parentheses and quotes.
std::vector<CString> SelectedItems(const CString& sql, const CString& source) {
    const int listEnd = sql.GetLength() - source.GetLength();
    std::vector<CString> items(1);
    char quote = 0;
    int depth = 0;
    for (int i = 6; i < listEnd; ++i) {
        const char c = sql[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        }
        if (quote == 0 && depth == 0 && c == ',') {
            items.emplace_back();
        } else {
            items.back() += c;
        }
    }
    for (CString& item : items) {
        item.Trim();
    }
    return items;
}

}  // namespace

MetaStatement::MetaStatement(CVxlMetaCom& meta) : meta_(meta) {
    const int transactionSlot = meta_.TransactionSlotOfThisThread();
    if (transactionSlot >= 0) {
        JoinTransaction(transactionSlot);
        return;
    }
    acquired_ = meta_.GetMetaStatement(slot_, environment_, connection_, statement_);
}

MetaStatement::~MetaStatement() { Release(); }

// Another slot's connection would be outside the transaction: its writes would stay
// whatever the transaction's end, and it would wait for the rows the transaction
// holds, that is for its own caller.
void MetaStatement::JoinTransaction(int slot) {
    slot_ = slot;
    environment_ = meta_.henv;
    connection_ = meta_.hdbc[slot];
    joined_ = true;
    meta_.retCode = SQLAllocStmt(connection_, &statement_);
    if (meta_.CheckMetaErrorOn(statement_, slot_, meta_.retCode, "Allocate ODBC Statement",
                               "Unable to allocate a statement in the repository transaction.\n", true, true,
                               false, false, true)) {
        statement_ = nullptr;
        return;
    }
    acquired_ = true;
}

void MetaStatement::Release() {
    if (joined_) {
        // A connection the check dropped for a lost link took its statements with it.
        if (acquired_ && meta_.hdbc[slot_] == connection_) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        }
    } else if (acquired_ && meta_.stmtInUse[slot_]) {
        meta_.ReleaseMetaStatement(slot_);
    }
    acquired_ = false;
}

SQLRETURN MetaStatement::ExecuteUnchecked(const CString& sql) {
    lastSql_ = sql;
    textColumns_.StartResult();
    return meta_.AwaitStatement(slot_, connection_, sql, [&] { return ExecuteSql(statement_, sql); });
}

SQLRETURN MetaStatement::FetchUnchecked() {
    return meta_.AwaitAnswer(slot_, connection_, [this] { return SQLFetch(statement_); });
}

bool MetaStatement::Execute(const CString& sql, const CString& failureMessage, const MetaCheck& check) {
    const std::optional<CheckedTexts> checked = std::exchange(checkedTexts_, std::nullopt);
    // Run, the query tells its columns for the question, which is answered before
    // any of its rows is fetched.
    return !Failed(ExecuteUnchecked(sql), failureMessage, check) &&
           (!AsksStoredTexts(sql) || StoredTextsWhole(sql, checked, failureMessage, check));
}

void MetaStatement::NoteStoredCheck(const StoredValueCheck& check) {
    if (check.FaultRow() != 0) {
        return;
    }
    CheckedTexts checked{check.Source(), check.Parameters(), {}};
    for (const StoredColumn& column : check.Columns()) {
        if (column.form == StoredForm::Text) {
            checked.columns.push_back(column.name);
        }
    }
    checkedTexts_ = std::move(checked);
}

bool MetaStatement::AsksStoredTexts(const CString& sql) const {
    CString start = sql;
    start.TrimLeft();
    return !textColumns_.Columns().empty() && start.Left(6).CompareNoCase("SELECT") == 0 &&
           StoresValuesLoosely(connection_);
}

std::vector<CString> MetaStatement::BoundValues() const {
    std::vector<CString> values;
    for (const auto& [number, value] : boundValues_) {
        values.resize(static_cast<size_t>(number), CString());
        values[static_cast<size_t>(number) - 1] = value;
    }
    return values;
}

// The reader's check read its columns over the very rows sql selects: sql is the
// check's source behind a column list, with the same values in its parameters.
bool MetaStatement::SameRows(const std::optional<CheckedTexts>& checked, const CString& sql) const {
    const int length = checked ? checked->source.GetLength() : 0;
    return checked && sql.GetLength() > length + 7 && sql.Left(7).CompareNoCase("SELECT ") == 0 &&
           sql.Right(length) == checked->source && sql[sql.GetLength() - length - 1] == ' ' &&
           checked->parameters == BoundValues();
}

bool MetaStatement::Covered(const CheckedTexts& checked, const CString& item) {
    return std::any_of(checked.columns.begin(), checked.columns.end(),
                       [&item](const CString& column) { return column.CompareNoCase(item) == 0; });
}

MetaStatement::MetaStatement(const MetaStatement& beside, Beside) : meta_(beside.meta_) {
    slot_ = beside.slot_;
    environment_ = beside.environment_;
    connection_ = beside.connection_;
    joined_ = true;
    meta_.retCode = SQLAllocStmt(connection_, &statement_);
    if (meta_.CheckMetaErrorOn(statement_, slot_, meta_.retCode, "Allocate ODBC Statement",
                               "Unable to allocate a statement beside another.\n", true, true, false, false, true)) {
        statement_ = nullptr;
        return;
    }
    acquired_ = true;
}

bool MetaStatement::StoredTextsWhole(const CString& sql, const std::optional<CheckedTexts>& checked,
                                     const CString& failureMessage, const MetaCheck& check) {
    SQLSMALLINT count = 0;
    if (Failed(SQLNumResultCols(statement_, &count), failureMessage, check)) {
        return false;
    }
    // The columns are named by their place: the query's own names may repeat or be
    // no names at all.
    CString names;
    for (int column = 1; column <= count; ++column) {
        names.AppendFormat("%sc%d", column > 1 ? "," : "", column);
    }
    // The items of the column list as written, when the reader's check read the
    // same rows: an item it asked about as text is that very value.
    std::vector<CString> items;
    if (SameRows(checked, sql)) {
        items = SelectedItems(sql, checked->source);
    }
    const bool itemsKnown = items.size() == static_cast<size_t>(count);
    std::vector<int> asked;
    std::vector<StoredColumn> columns;
    for (const int column : textColumns_.Columns()) {
        if (column > count || (itemsKnown && Covered(*checked, items[static_cast<size_t>(column) - 1]))) {
            continue;
        }
        CString name;
        name.Format("c%d", column);
        columns.push_back({name, StoredForm::Text});
        asked.push_back(column);
    }
    if (columns.empty()) {
        return true;
    }
    CString body = sql;
    body.Trim();
    body.TrimRight(";");
    body.TrimRight();
    MetaStatement probe(*this, Beside{});
    if (!probe.Acquired()) {
        return FailWith(CString(), check);
    }
    StoredValueCheck stored(std::move(columns), "FROM checked", BoundValues(),
                            "WITH checked(" + names + ") AS (" + body + ") ");
    if (!RunStoredValueCheck(probe, stored, failureMessage)) {
        return FailWith(CString(), check);
    }
    return stored.FaultRow() == 0 ||
           FailWith(stored.Refusal(ResultColumnName(statement_, asked[stored.FaultPlace()])), check);
}

bool MetaStatement::FailWith(const CString& refusal, const MetaCheck& check) {
    // No row of the refused query is ever fetched, and the statement takes the next.
    SQLFreeStmt(statement_, SQL_CLOSE);
    if (!refusal.IsEmpty()) {
        meta_.lastCaption = lastSql_;
        meta_.lastError = refusal;
        meta_.TraceMessage(refusal);
    }
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return false;
}

bool MetaStatement::Failed(SQLRETURN rc, const CString& failureMessage, const MetaCheck& check) {
    const bool releases = ReleasesOnFailure(check);
    const bool failed =
        meta_.CheckMetaErrorOn(statement_, slot_, rc, lastSql_, failureMessage, check.appendDriverText,
                               check.infoIsSuccess, releases, check.ignoreNative100, check.enabled);
    if (failed && releases) {
        acquired_ = false;
    }
    return failed;
}

bool MetaStatement::ChangedARow(const CString& failureMessage, const CString& refusal) {
    SQLLEN rows = 0;
    if (Failed(SQLRowCount(statement_, &rows), failureMessage)) {
        return false;
    }
    if (rows != 0) {
        return true;
    }
    meta_.lastCaption = lastSql_;
    meta_.lastError = refusal;
    meta_.TraceMessage(refusal);
    return false;
}

FetchResult MetaStatement::Fetch(const CString& failureMessage, const MetaCheck& check) {
    const SQLRETURN rc = FetchUnchecked();
    if (rc == SQL_NO_DATA) {
        // The end of the rows passes no check, yet callers read the last call's
        // result in retCode as they do after every other fetch.
        meta_.retCode = rc;
        return FetchResult::End;
    }
    if (Failed(rc, failureMessage, check) || RefusedRow(check) || RefuseOutOfRange(failureMessage, check)) {
        return FetchResult::Failed;
    }
    return FetchResult::Row;
}

bool MetaStatement::RefuseOutOfRange(const CString& failureMessage, const MetaCheck& check) {
    const auto outOfRange = std::find_if(intColumns_.begin(), intColumns_.end(),
                                         [](const IntColumn* column) { return !column->InRange(); });
    if (outOfRange == intColumns_.end()) {
        return false;
    }
    meta_.lastCaption = lastSql_;
    meta_.lastError = failureMessage + " " + (*outOfRange)->RangeRefusal(statement_);
    meta_.TraceMessage(meta_.lastError);
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return true;
}

bool MetaStatement::RefusedRow(const MetaCheck& check) {
    const CString refusal = textColumns_.RefusalOfRow(statement_);
    if (refusal.IsEmpty()) {
        return false;
    }
    meta_.lastError = refusal;
    meta_.TraceMessage(refusal);
    if (ReleasesOnFailure(check)) {
        Release();
    }
    return true;
}

void MetaStatement::Bind(int column, TextColumn& target) {
    ForgetIntColumn(column);
    textColumns_.Bind(statement_, column, target);
}

void MetaStatement::Bind(int column, IntColumn& target) {
    textColumns_.Forget(column);
    ForgetIntColumn(column);
    target.BindTo(statement_, column);
    intColumns_.push_back(&target);
}

// A column bound anew is no longer the integer bound there before, which may be gone.
void MetaStatement::ForgetIntColumn(int column) {
    std::erase_if(intColumns_, [column](const IntColumn* bound) { return bound->Column() == column; });
}

void MetaStatement::BindText(int parameter, const CString& text) {
    boundTexts_.Bind(statement_, parameter, text, SQL_VARCHAR);
    boundValues_[parameter] = text;
}

void MetaStatement::BindTexts(const std::vector<CString>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        BindText(static_cast<int>(i) + 1, texts[i]);
    }
}

void MetaStatement::Reset() {
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    boundTexts_.Clear();
    boundValues_.clear();
    textColumns_.Clear();
    intColumns_.clear();
}
