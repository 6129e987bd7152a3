// RepositoryScriptLanguageRows: the rows of vx_script_language as a script-language row source.
#include "RepositoryAccess/RepositoryScriptLanguageRows.h"

#include <sqlext.h>

#include <algorithm>
#include <stdexcept>

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// A name of its field's width in UTF-16 units, each character possibly a
// surrogate pair, and the terminator.
size_t NameUnits() { return static_cast<size_t>(StoredText::ScriptLanguageName.width) * 2 + 1; }

const char* const kReadFailure = "Attempt to read the script languages has failed!\n";

class RepositoryScriptLanguageCursor final : public Orlevant::ScriptLanguageCursor {
public:
    explicit RepositoryScriptLanguageCursor(CVxlMetaCom& meta) : statement_(meta) {
        if (!statement_.Acquired()) {
            throw std::runtime_error(meta.lastError.str());
        }
        CString source;
        source.Format("FROM %svx_script_language ORDER BY sl_key", MetaSchema.GetString());
        // The SQLite driver would hand a name on cut at a NUL.
        StoredValueCheck storedNames({{"sl_name", StoredForm::Text}}, source);
        if (!RefuseStoredValueFaults(statement_, storedNames, kReadFailure)) {
            throw std::runtime_error(meta.lastError.str());
        }
        if (!statement_.Execute("SELECT sl_key, sl_name " + source, kReadFailure)) {
            throw std::runtime_error(meta.lastError.str());
        }
        row_.nameBuffer.assign(NameUnits(), 0);
        SQLBindCol(statement_.Handle(), 1, SQL_C_SLONG, &row_.key, sizeof row_.key, &row_.keyIndicator);
        SQLBindCol(statement_.Handle(), 2, SQL_C_WCHAR, row_.nameBuffer.data(),
                   static_cast<SQLLEN>(row_.nameBuffer.size() * sizeof(SQLWCHAR)), &row_.nameIndicator);
        Next();
    }

    bool AtEnd() const override { return atEnd_; }
    const Orlevant::ScriptLanguageRow& CurrentRow() const override { return row_; }

    void Next() override {
        switch (statement_.Fetch(kReadFailure)) {
            case FetchResult::Row: RefuseUnusableName(); return;
            case FetchResult::End: atEnd_ = true; return;
            case FetchResult::Failed: throw std::runtime_error(statement_.Meta().lastError.str());
        }
    }

private:
    // The name is bound wide, past the holder's checks: a name longer than its
    // field, or holding a NUL, would reach the languages cut.
    void RefuseUnusableName() {
        ++rowNumber_;
        if (row_.nameIndicator == SQL_NULL_DATA) {
            return;
        }
        const auto bufferBytes = static_cast<SQLLEN>(row_.nameBuffer.size() * sizeof(SQLWCHAR));
        const bool cut = row_.nameIndicator == SQL_NO_TOTAL || row_.nameIndicator >= bufferBytes;
        const size_t units = cut ? row_.nameBuffer.size() - 1
                                 : static_cast<size_t>(std::max<SQLLEN>(row_.nameIndicator, 0)) / sizeof(SQLWCHAR);
        int characters = 0;
        bool holdsNul = false;
        for (size_t unit = 0; unit < units; ++unit) {
            const SQLWCHAR value = row_.nameBuffer[unit];
            holdsNul = holdsNul || value == 0;
            // The second unit of a surrogate pair is no character of its own.
            characters += value >= 0xDC00 && value <= 0xDFFF ? 0 : 1;
        }
        CString refusal;
        if (holdsNul) {
            refusal = NulRefusal(StoredText::ScriptLanguageName.column, rowNumber_);
        } else if (cut || characters > StoredText::ScriptLanguageName.width) {
            refusal.Format("The name of script language %d is too long; maximum allowed length is %d.",
                           static_cast<int>(row_.key), StoredText::ScriptLanguageName.width);
        }
        if (!refusal.IsEmpty()) {
            statement_.Meta().lastError = refusal;
            throw std::runtime_error(refusal.str());
        }
    }

    long rowNumber_ = 0;
    MetaStatement statement_;
    Orlevant::ScriptLanguageRow row_;
    bool atEnd_ = false;
};

}  // namespace

std::shared_ptr<Orlevant::ScriptLanguageCursor> RepositoryScriptLanguageRows::OpenCursor() {
    return std::make_shared<RepositoryScriptLanguageCursor>(meta_);
}
