// CodeSaveStatements: the statement texts that store a code text as numbered lines.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/StoredTextFields.h"

class MetaStatement;

// The line tables of one kind of code and the name its messages use.
struct CodeLineTable {
    CString table;          // where its readers find the lines
    CString teradataTable;  // where a Teradata repository saves them
    CString prefix;
    CString name;
    // What one of its lines may hold, for its save and its readers alike.
    StoredTextField line;
};

// The kinds of code stored as numbered lines.
constexpr int kProcedureCode = 1;
constexpr int kScriptCode = 3;
constexpr int kTemplateCode = 4;

// The tables of a kind of code; no value for any other kind.
std::optional<CodeLineTable> CodeLineTableOf(int kind);

// True when every stored line of the code object key can be read as stored. False,
// lastError naming the line, when one holds a NUL, is stored as bytes or has a line
// number that is no whole number (which SQLite's driver would hand on cut or
// changed), or when the check failed (reported with failureMessage).
bool CheckStoredCodeLines(MetaStatement& statement, const CodeLineTable& table, long key,
                          const CString& failureMessage);

// The ten parts of the save procedure's call, values to bind; no value, with refusal
// set, when the text is too long for the call.
std::optional<std::vector<CString>> FastSaveParts(const CString& code, CString& refusal);

// The call of the repository's save procedure with the given arguments, as the
// repository's database type writes a call.
CString SaveProcedureCall(const CString& arguments);

// One statement text of INSERTs and the number of lines it carries: each line is a
// parameter of the text, bound from values in order.
struct CodeLineBatch {
    CString sql;
    std::vector<CString> values;
    int lineCount = 0;
    bool last = false;
};

// Cuts code into lines (each up to and including its LF; the rest trimmed and kept
// when not empty) and hands each batch of INSERTs to run, the last one marked; stops
// at the first batch run refuses and returns false. The rows go into the table a
// save writes to on a repository whose driver names its product dbmsName. An empty
// text gives no batch. With oneLinePerBatch every batch carries one line, for
// drivers that take one statement per execution.
bool ForEachCodeLineBatch(int objectKey, const CString& code, const CodeLineTable& table, const CString& dbmsName,
                          bool oneLinePerBatch, const std::function<bool(const CodeLineBatch&)>& run);

// Stores code as numbered lines of table, in the table a save writes to on the
// statement's repository, on a statement the caller holds (inside its
// transaction); deletes nothing. False at the first batch that fails, reported
// through the central check.
bool WriteCodeLines(MetaStatement& statement, int objectKey, const CString& code, const CodeLineTable& table);
