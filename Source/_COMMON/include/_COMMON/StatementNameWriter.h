// StatementNameWriter: the one way a name becomes text of a target statement, quoted by its type, held to its server's limit.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"

// The text that a statement of rules.dbType gets for the name of parts (each as the
// repository writes it): a part that is one identifier
// of the type, plain or enclosed in one of its quote pairs, as written (a plain one is
// folded by the server as the repository means it); any other part enclosed in the
// type's own quotes, its closing quote doubled (brackets on SQL Server and PDW, where
// QUOTED_IDENTIFIER OFF would read double quotes as a literal; back quotes on Hive;
// double quotes elsewhere), so that no character of it ends the name. Parts are joined
// by points; an empty middle part stays empty. Each part's name (the inside of its
// quotes) is held to the rules' limit, the last part's to the limit for kind (the
// qualifiers before it are schemas and databases), counted as the server counts: the
// PostgreSQL family would cut a longer one and name another object.
// nullopt, with the end of "<what> is ..." in why, when a part is past the limit ("more
// than a name of Greenplum can be (n...n is a name of 64 bytes, more than the 63 that
// Greenplum keeps)"), when a part holds a NUL, which no statement carries, or when
// there is no name (no parts, an empty first or last part): "not an identifier of
// <type>".
std::optional<CString> StatementNameText(const std::vector<CString>& parts, const NameRules& rules, NameKind kind,
                                         CString& why);

// The parts of a name as the repository writes it, parted as WrittenStatementName
// parts it (an empty middle part kept empty), each as written. Never fails.
std::vector<CString> StatementNameParts(const CString& name, int dbType);

// StatementNameText of a name as the repository writes it (a record's qualified or SQL
// name, "db..table", "\"my.dw\".SALES"), parted at each point outside a part that one
// of the type's quote pairs encloses, an empty middle part ("db..table": the default
// schema) kept empty. A name that is no identifier path of the type parts all the same
// ("dw.SALES; x" is "dw" and "SALES; x", the second then quoted). nullopt, with why, as
// StatementNameText; a name holding a NUL is "not an identifier of <type>".
std::optional<CString> WrittenStatementName(const CString& name, const NameRules& rules, NameKind kind, CString& why);
