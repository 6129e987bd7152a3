// RepositoryScriptLanguageRows: the rows of vx_script_language as a script-language row source.
#include "RepositoryAccess/RepositoryScriptLanguageRows.h"

#include <sqlext.h>

#include <stdexcept>

#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// A name of the column's width in UTF-16 units, each character possibly a
// surrogate pair, and the terminator.
constexpr size_t kNameUnits = ColumnWidth::Name * 2 + 1;

const char* const kReadFailure = "Attempt to read the script languages has failed!\n";

// Forward-only cursor that always stands on a loaded row or at the end. It keeps its statement for
// its whole life, and a failure at any step leaves it as a std::runtime_error carrying the
// repository's last error.
class RepositoryScriptLanguageCursor final : public Orlevant::ScriptLanguageCursor {
public:
    explicit RepositoryScriptLanguageCursor(CVxlMetaCom& meta) : statement_(meta) {
        if (!statement_.Acquired()) {
            throw std::runtime_error(meta.lastError.str());
        }
        CString sql;
        sql.Format("SELECT sl_key, sl_name FROM %svx_script_language ORDER BY sl_key", MetaSchema.GetString());
        if (!statement_.Execute(sql, kReadFailure)) {
            throw std::runtime_error(meta.lastError.str());
        }
        // Sized before binding, since the driver keeps the buffer's address and writes each name
        // there. Resizing it later, or moving this object, would leave the driver with stale
        // addresses.
        row_.nameBuffer.assign(kNameUnits, 0);
        SQLBindCol(statement_.Handle(), 1, SQL_C_SLONG, &row_.key, sizeof row_.key, &row_.keyIndicator);
        SQLBindCol(statement_.Handle(), 2, SQL_C_WCHAR, row_.nameBuffer.data(),
                   static_cast<SQLLEN>(row_.nameBuffer.size() * sizeof(SQLWCHAR)), &row_.nameIndicator);
        // Loads the first row, so a new cursor is readable at once, or already at its end when the
        // table is empty.
        Next();
    }

    bool AtEnd() const override { return atEnd_; }
    // The same row object is refilled by each Next, so a caller that needs a value longer must
    // copy it.
    const Orlevant::ScriptLanguageRow& CurrentRow() const override { return row_; }

    void Next() override {
        switch (statement_.Fetch(kReadFailure)) {
            case FetchResult::Row: return;
            case FetchResult::End: atEnd_ = true; return;
            case FetchResult::Failed: throw std::runtime_error(statement_.Meta().lastError.str());
        }
    }

private:
    MetaStatement statement_;
    Orlevant::ScriptLanguageRow row_;
    bool atEnd_ = false;
};

}  // namespace

// The query runs during construction, so a failure to open is thrown from here.
std::shared_ptr<Orlevant::ScriptLanguageCursor> RepositoryScriptLanguageRows::OpenCursor() {
    return std::make_shared<RepositoryScriptLanguageCursor>(meta_);
}
