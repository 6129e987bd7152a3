// CodeTextNames: names inside text that may run as code, judged without following how the code joins or computes.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierAround.h"

// A literal or a dollar-quoted string (a body among them) may be run as code, after
// any joins, casts and computations: a reader that follows them one by one misses the
// next. A name that stands inside one, in any reading of rules' type (StatementTokens.h),
// is refused
// - when it is a word that names no one role (public, none, in any letter case) and the
//   statement's literals and bodies hold a role place of the grammar anywhere (GRANT or
//   REVOKE with TO or FROM, ROLE, AUTHORIZATION, OWNER, OWNED, GRANTED, ADMIN, MAPPING,
//   POLICY, REASSIGN, GROUP, CREATE or ALTER USER);
// - when the piece of name it stands in, counted with every piece of name of the
//   statement's literals and bodies that a join could put before or after it (a whole
//   one such as '_stage' and the longest at either edge of one, beside a quote, a
//   dollar quote or a format() conversion), is longer than rules' server keeps in any
//   of its databases; where the statement computes text that no reading can bound
//   (chr(), rpad(), replace(), a variable or a function's argument joined with ||),
//   it is held to kComputedTextMargin bytes under that.
// Never fails.
std::optional<NameRefusal> WhyUnfitInCodeText(const CString& statement, const std::vector<NameInStatement>& names,
                                              const NameRules& rules);

// What a refusal of a name inside text that may run as code tells to write instead,
// as the end of the reason: for one the joins make too long, and for a role word.
CString LengthInCodeTextAdvice(const CString& token);
CString RoleInCodeTextAdvice(const CString& token);

// The bytes a name inside text that may run as code keeps free for text the statement
// computes beside it.
inline constexpr int kComputedTextMargin = 16;
