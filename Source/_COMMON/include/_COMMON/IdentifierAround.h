// IdentifierAround: the identifier that a statement makes of each name put into it, judged on the server's own reading.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/NamePlacement.h"

// A name put into a statement: where its value stands in the statement's text, the
// token it stands for, what it is for a refusal, and where the first reading of the
// type finds its token (for the form a refusal tells to write).
struct NameInStatement {
    int begin = 0;
    int end = 0;
    CString value;
    CString token;
    CString what;
    SqlTextPlace place;
};

// The first name of names that statement does not take as the one name it stands
// for, and why, as the end of "<what> holds ..."; nothing when each is taken so.
struct NameRefusal {
    std::size_t name = 0;
    CString why;
};

// Judges each name on the tokens of the statement as every reading of rules' type
// reads it (StatementTokens.h), read once; what a literal or a dollar-quoted string
// holds (and a comment inside it) is read again as code, a literal joined first with the
// literals that || joins to it or that concat() or format() (its %I, %L and %s) make
// of it with the others. Refused:
// - a name whose characters the text beside it reads as escapes (U&"..." UESCAPE);
// - an identifier part holding a name that is longer than rules' server keeps, counted
//   as it counts (the PostgreSQL family would cut it to the name of another table);
// - a quoted name with name text right beside its quotes ("victim"_stage: a name and
//   an alias);
// - a name of several parts after a point of the statement, white space and comments
//   between (dw . public.victim);
// - an identifier part holding a name that is a word the server reserves, with the
//   text beside it (user_stage is a plain name, user alone is not);
// - public or none where the grammar names a role (GRANT ... TO, REVOKE ... FROM,
//   [GROUP], SET ROLE, SET [SESSION | LOCAL] role or "role" TO or =, AUTHORIZATION,
//   OWNER TO, OWNER, OWNED BY, GRANTED BY, USER MAPPING [IF NOT EXISTS] FOR, CREATE
//   POLICY ... TO, ADMIN, anywhere in the arguments of a set_config() whose setting
//   names the role or is computed);
// - a name inside text that may run as code, as WhyUnfitInCodeText (CodeTextNames.h).
// Never fails; the cost grows with the statement's length.
std::optional<NameRefusal> WhyNotOneIdentifierEach(const CString& statement, const std::vector<NameInStatement>& names,
                                                   const NameRules& rules);

// The words that the PostgreSQL family gives a role meaning (public, none,
// current_user, session_user, current_role), in any letter case and quoted or not:
// what keeps value, standing for a role, from being one, as the end of "<what> holds
// ..."; empty when it can be one. No role of the server can have such a name.
CString WhyNoRoleName(const CString& value, const CString& token);
