// Holding the names a stored statement writes out to its server's limit before it runs.
#include "StoredStatementNames.h"

#include <cstddef>
#include <string_view>

#include "_COMMON/NamePlacement.h"
#include "_COMMON/StatementTokens.h"

namespace Orlevant::TargetAccess {

// Splits the statement into tokens once for each lexicon of the rules' type and measures its words
// and quoted names with WhyTooLongFor, stopping at the first one refused.
std::optional<NameCutByServer> NameTheServerWouldCut(const CString& statement, const NameRules& rules) {
    // The length is passed along so that a NUL inside the statement does not end the reading
    // early.
    const std::string_view text(statement.GetString(), static_cast<std::size_t>(statement.GetLength()));
    for (const SqlLexicon& lexicon : LexiconsOf(rules.dbType)) {
        for (const StatementToken& token : ReadTokens(text, lexicon)) {
            if (token.kind != StatementToken::Kind::Word && token.kind != StatementToken::Kind::QuotedName) {
                continue;
            }
            const CString name(token.value);
            if (CString why = WhyTooLongFor(rules, name); !why.IsEmpty()) {
                return NameCutByServer{name, why};
            }
        }
    }
    return std::nullopt;
}

}  // namespace Orlevant::TargetAccess
