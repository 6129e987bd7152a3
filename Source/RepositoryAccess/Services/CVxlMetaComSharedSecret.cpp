// The repository's shared secret, with which service requests are signed.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

const MetaCheck kSecretCheck{.appendDriverText = true};

}  // namespace

bool CVxlMetaCom::GetLatestSharedSecret(std::int32_t& secretId, CString& secret) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // The statement carries no secret, so the central check may show it as caption.
    const CString sql = "SELECT ta_val_1 AS secret_id, ta_text_1 AS secret   FROM " + MetaSchema +
                        "vx_table_attributes  WHERE ta_type = 'Z'    AND ta_obj_key = 0";
    IntColumn id;
    // A cut secret would sign every request wrongly; the refusal names the field,
    // never its text.
    StoredTextColumn text(StoredText::SharedSecret);
    statement.Bind(1, id);
    text.BindTo(statement, 2);
    bool found = false;
    CString refusal;
    const bool read = ReadRows(
        statement, sql, "latest shared secret lookup failed", "latest shared secret lookup failed",
        [&] {
            // The last row is the one kept, so only its refusal counts.
            secretId = id.Value();
            secret.Empty();
            refusal = text.Read(secret, "The shared secret");
            found = true;
        },
        kSecretCheck);
    if (!read) {
        return false;
    }
    // A refused secret was left empty.
    if (ReportRefusal(*this, refusal)) {
        return false;
    }
    if (!found) {
        lastError = "No shared secret found";
        return false;
    }
    lastError.Empty();
    return true;
}
