// The hierarchy copier's single-row selects of integers and texts, with their values bound as parameters.
#include <algorithm>
#include <deque>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using Outcome = CVxlHierarchyCopier::Outcome;

// Runs sql with the parameters bound and the columns (which a deque never moves,
// so the buffers stay where the driver was told they are) bound in order, and
// copies the first row's values out.
template <typename Column, typename Value>
Outcome SelectRow(CVxlMetaCom& meta, const CString& sql, const CString& errorText,
                  const std::vector<CString>& parameters, std::deque<Column>& columns,
                  const std::vector<Value*>& values) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return Outcome::Failed;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        statement.Bind(static_cast<int>(i) + 1, columns[i]);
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
    for (std::size_t i = 0; i < columns.size(); ++i) {
        *values[i] = columns[i].Value();
    }
    return Outcome::Found;
}

}  // namespace

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::SelectInts(const CString& sql, const CString& errorText,
                                                             const std::vector<CString>& parameters,
                                                             const std::vector<int*>& values) {
    std::deque<IntColumn> columns(values.size());
    return SelectRow(*meta_, sql, errorText, parameters, columns, values);
}

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::SelectTexts(const CString& sql, const CString& errorText,
                                                              const std::vector<CString>& parameters, int width,
                                                              const std::vector<CString*>& values) {
    std::deque<TextColumn> columns;
    for (std::size_t i = 0; i < values.size(); ++i) {
        columns.emplace_back(width + 1);
    }
    return SelectRow(*meta_, sql, errorText, parameters, columns, values);
}
