// The repository's shared secret, with which service requests are signed.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/ColumnWidths.h"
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
    TextColumn text(ColumnWidth::LongText + 1);
    statement.Bind(1, id);
    statement.Bind(2, text);
    bool found = false;
    bool tooLong = false;
    const bool read = ReadRows(
        statement, sql, "latest shared secret lookup failed", "latest shared secret lookup failed",
        [&] {
            tooLong = text.TooLong();
            secretId = id.Value();
            secret = text.Value();
            found = true;
        },
        kSecretCheck);
    if (!read) {
        return false;
    }
    if (tooLong) {
        // A cut secret would sign every request wrongly; its text stays out of the message.
        secret.Empty();
        lastError.Format("The shared secret is longer than the %d characters that can be read.",
                         ColumnWidth::LongText);
        return false;
    }
    if (!found) {
        lastError = "No shared secret found";
        return false;
    }
    lastError.Empty();
    return true;
}
