// IdentifierAround: the identifier that a statement's text makes of a name put into it, judged as the server reads it.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/NamePlacement.h"

// What keeps the identifier that the finished text makes around a value put in at
// begin..end from being the one name the value stands for, as the end of "<what>
// holds ..."; empty when nothing does. Never fails.
//
// The server's lexer reads the value together with the characters of a name and the
// quoted names right before and after it, joined by points, as one identifier
// ("stage_$TABLE$", "$TABLE$_bak", "$SCHEMA$.$TABLE$"). place is where the value
// stands (a quoted name: the name the quotes around it make). Refused:
// - a part of that identifier holding the value that is longer than rules' server
//   keeps, counted as the server counts it (the PostgreSQL family would cut it to the
//   name of another table);
// - a part holding the value that is a quoted name with more of a name right beside
//   its quotes ("victim"_stage, which the server reads as a name and an alias);
// - a value of several parts where the text before it qualifies it already
//   ($SCHEMA$.$TABLE$ with "public.victim": another database's table);
// - a part holding the value made a word that rules' server reserves with the text
//   beside it;
// - where the identifier names a role (after TO, FROM, ROLE or AUTHORIZATION, or in a
//   list after them), the words that name every role or none: public, none.
CString WhyNotOneIdentifier(const CString& text, int begin, int end, const SqlTextPlace& place,
                            const NameRules& rules, const CString& token);
