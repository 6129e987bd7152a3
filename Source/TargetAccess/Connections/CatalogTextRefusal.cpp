// CatalogTextRefusal: a text a target's catalog answers, taken whole or refused.
#include "CatalogTextRefusal.h"

#include <sqlext.h>

#include <cstring>

#include "OdbcSlotPool/OdbcSlot.h"
#include "OdbcSlotPool/ResultColumns.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {
namespace {

CString CatalogNulRefusal(const CString& what) {
    CString refusal;
    refusal.Format("%s holds a NUL character; it is never used cut.", what.GetString());
    return refusal;
}

}  // namespace

// An empty result means the text can be used whole. The cut is tested first, so a text both cut
// and holding a NUL is refused for its length.
CString CatalogTextRefusal(const TextColumn& text, const CString& what) {
    const CString cut = CutTextRefusal(text, what);
    if (!cut.IsEmpty()) {
        return cut;
    }
    return text.HoldsNul() ? CatalogNulRefusal(what) : CString();
}

CString CatalogTextRefusal(const char* buffer, SQLLEN bufferSize, SQLLEN indicator, const CString& what) {
    // A null has no text to check. Its indicator is negative and would turn into a huge length in
    // the comparison at the end.
    if (indicator == SQL_NULL_DATA) {
        return CString();
    }
    // The terminator needs one byte: with a buffer of 129, an indicator of 128 fits and 129 is
    // refused. SQL_NO_TOTAL is negative, so it needs its own test.
    if (indicator == SQL_NO_TOTAL || indicator >= bufferSize) {
        CString refusal;
        refusal.Format("%s is too long; maximum allowed length is %d.", what.GetString(),
                       static_cast<int>(bufferSize - 1));
        return refusal;
    }
    // strlen stops at the first NUL: five bytes with a NUL in third place give 2, less than the
    // indicator's 5, and are refused.
    return std::strlen(buffer) < static_cast<size_t>(indicator) ? CatalogNulRefusal(what) : CString();
}

// The first refusal in list order is the one given; later texts are then not checked.
CString CatalogTextRefusal(std::initializer_list<DescribedText> texts, const CString& owner) {
    for (const DescribedText& described : texts) {
        const CString refusal = CatalogTextRefusal(described.text, described.description + CString(" of ") + owner);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
    }
    return CString();
}

// Returns true when there was a refusal, so a caller can stop on it. An empty one leaves the
// statement and the view untouched.
bool ReportCatalogRefusal(TargetOperations& operations, SQLHSTMT statement, const CString& sql,
                          const CString& refusal) {
    if (refusal.IsEmpty()) {
        return false;
    }
    CloseCursorAndUnbind(statement);
    operations.caption = sql;
    operations.lastError = refusal;
    operations.view->SetCaption(sql);
    operations.view->ShowErrorMessage(refusal);
    return true;
}

}  // namespace Orlevant::TargetAccess
