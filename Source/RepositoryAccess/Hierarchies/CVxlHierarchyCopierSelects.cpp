// The hierarchy copier's single-row selects of integers and texts, with their values bound as parameters.
#include <algorithm>
#include <deque>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using Outcome = CVxlHierarchyCopier::Outcome;

void BindSelected(MetaStatement& statement, int column, IntColumn& selected) { statement.Bind(column, selected); }
void BindSelected(MetaStatement& statement, int column, StoredTextColumn& selected) {
    selected.BindTo(statement, column);
}

// Empty with value set, or why the selected value, what naming it, cannot be had whole.
CString ReadSelected(const IntColumn& selected, int& value, const CString&) {
    value = selected.Value();
    return CString();
}
CString ReadSelected(const StoredTextColumn& selected, CString& value, const CString& what) {
    return selected.Read(value, what);
}

// Runs sql with the parameters bound and the columns (which a deque never moves,
// so the buffers stay where the driver was told they are) bound in order, and
// copies the first row's values out, all or none; whats names each value where
// it is refused.
template <typename Column, typename Value>
Outcome SelectRow(CVxlMetaCom& meta, const CString& sql, const CString& errorText,
                  const std::vector<CString>& parameters, std::deque<Column>& columns,
                  const std::vector<Value*>& values, const std::vector<CString>& whats) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return Outcome::Failed;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        BindSelected(statement, static_cast<int>(i) + 1, columns[i]);
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        statement.BindText(static_cast<int>(i) + 1, parameters[i]);
    }
    switch (ReadFirstRow(statement, sql + MetaTerminator, errorText, errorText, FullMetaCheck)) {
        case FetchResult::Failed: return Outcome::Failed;
        case FetchResult::End: return Outcome::NoMatch;
        case FetchResult::Row: break;
    }
    if (std::any_of(columns.begin(), columns.end(), [](const Column& column) { return column.IsNull(); })) {
        meta.lastError = errorText;
        return Outcome::Failed;
    }
    std::vector<Value> read(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (ReportRefusal(meta, ReadSelected(columns[i], read[i], whats[i]))) {
            return Outcome::Failed;
        }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        *values[i] = read[i];
    }
    return Outcome::Found;
}

}  // namespace

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::SelectInts(const CString& sql, const CString& errorText,
                                                             const std::vector<CString>& parameters,
                                                             const std::vector<int*>& values) {
    std::deque<IntColumn> columns(values.size());
    return SelectRow(*meta_, sql, errorText, parameters, columns, values, std::vector<CString>(values.size()));
}

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::SelectTexts(const CString& sql, const CString& errorText,
                                                              const std::vector<CString>& parameters,
                                                              const std::vector<const StoredTextField*>& fields,
                                                              const std::vector<CString*>& values,
                                                              const CString& owner) {
    std::deque<StoredTextColumn> columns;
    std::vector<CString> whats;
    for (const StoredTextField* field : fields) {
        columns.emplace_back(*field);
        whats.push_back(StoredFieldName(*field) + " of " + owner);
    }
    return SelectRow(*meta_, sql, errorText, parameters, columns, values, whats);
}
