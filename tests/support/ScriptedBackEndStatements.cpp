// ScriptedBackEnd: executing, describing and fetching scripted results.
#include "ScriptedBackEnd.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "CommonNonMfcLib/WideString.h"
#include "OdbcDriverManager/OdbcText.h"

using Orlevant::VxOdbcHandle;

namespace VxlTest {

namespace {

// A null pointer gives empty text, just as a zero length does, so the two look alike in the
// records. SQL_NTS reads up to the terminator; a negative length other than that is clamped to 0
// and also gives empty text. The bytes are taken as they are, with no change of encoding.
std::string NarrowArgument(const SQLCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return {};
    }
    const char* bytes = reinterpret_cast<const char*>(text);
    return length == SQL_NTS ? std::string(bytes) : std::string(bytes, static_cast<std::size_t>(std::max(length, 0)));
}

// Follows the same null, SQL_NTS and negative length rules as NarrowArgument, but ends in UTF-8,
// so that text from a W function is recorded and matched against the rules in the same form as
// text from an A function.
std::string WideArgument(const SQLWCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return {};
    }
    const std::wstring wide = length == SQL_NTS
                                  ? Orlevant::FromSqlWString(text)
                                  : Orlevant::FromSqlWString(text, static_cast<std::size_t>(std::max(length, 0)));
    return Orlevant::Utf16ToUtf8(wide);
}

// This pair of overloads lets CatalogCall pick the conversion from the character type alone, so
// one template serves the A and the W functions.
std::string ArgumentText(const SQLCHAR* text, SQLINTEGER length) { return NarrowArgument(text, length); }
std::string ArgumentText(const SQLWCHAR* text, SQLINTEGER length) { return WideArgument(text, length); }

// How a catalog call is recorded: "<function>(catalog,schema,table,<last name>)".
template <class Unit>
std::string CatalogCall(const std::string& function, const Unit* catalog, SQLSMALLINT catalogLength,
                        const Unit* schema, SQLSMALLINT schemaLength, const Unit* table, SQLSMALLINT tableLength,
                        const Unit* last, SQLSMALLINT lastLength) {
    // A null argument leaves its place empty but keeps its comma: a null catalog, "dbo", "Orders"
    // and a null column give "SQLColumns(,dbo,Orders,)". Rules match on this text, so a change of
    // format breaks every rule written for a catalog call.
    return function + "(" + ArgumentText(catalog, catalogLength) + "," + ArgumentText(schema, schemaLength) + "," +
           ArgumentText(table, tableLength) + "," + ArgumentText(last, lastLength) + ")";
}

// Every scripted column describes itself as VARCHAR as wide as its longest value.
SQLULEN ColumnWidth(const ScriptedResultSet& resultSet, std::size_t column) {
    // Starting at 1 keeps the width above zero for a result without rows or with nothing but NULLs
    // in the column. Values "ab", NULL and "hello" give 5. The count is in bytes of the stored
    // string, not in characters.
    std::size_t width = 1;
    for (const auto& row : resultSet.rows) {
        // A row may be shorter than the column list; a missing value is passed over like a NULL.
        if (column < row.size() && row[column]) {
            width = std::max(width, row[column]->size());
        }
    }
    return width;
}

}  // namespace

// Null stands for "no open cursor": nothing was executed, the answer was closed or used up, or it
// holds no result set at all. The pointer leads into state.answer, so it is good only until that
// answer is reset or replaced by the next Execute.
const ScriptedResultSet* ScriptedBackEnd::CurrentResultSet(const HandleState& state) const {
    if (!state.answer || state.resultSet >= state.answer->resultSets.size()) {
        return nullptr;
    }
    return &state.answer->resultSets[state.resultSet];
}

// The common path of direct, prepared and catalog calls: record the text and the parameters, pick
// a rule, then put its answer on the statement for the fetch and describe functions to read. An
// answer still open from an earlier call is simply replaced.
SQLRETURN ScriptedBackEnd::Execute(VxOdbcHandle statement, std::string sql) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        // The three records grow together, one entry per execution, even when no parameter is
        // bound. That keeps entry i of each about the same call, so a new early return must not
        // come between these pushes.
        recordedSql_.push_back(sql);
        recordedSqlConnections_.push_back(state.owner);
        std::vector<std::string>& parameters = recordedParameters_.emplace_back();
        for (const auto& [number, parameter] : state.parameters) {
            // Parameter numbers start at 1 and become index number - 1. Numbers that are not bound
            // stay as empty strings: with only parameter 3 bound the record is "", "" and its
            // value.
            parameters.resize(number);
            // Buffer and indicator are read now, not when they were bound, so the caller must keep
            // both alive until it executes. Without an indicator the value counts as
            // null-terminated.
            const SQLLEN length = parameter.indicator != nullptr ? *parameter.indicator : SQL_NTS;
            const char* text = static_cast<const char*>(parameter.buffer);
            // A value without a buffer, or one sent in pieces at execution, has no text here.
            parameters[number - 1] = text == nullptr || length == SQL_NULL_DATA ? "NULL"
                                     : length == SQL_NTS                          ? std::string(text)
                                     : length >= 0 ? std::string(text, static_cast<std::size_t>(length))
                                                   : std::string();
        }
        // A rule may name the values a query is sent as well as its text.
        const std::string sent = WithParameters(sql, parameters);
        // The first rule in the order of rules_ whose key occurs anywhere in the sent text wins,
        // so a broad key placed early hides narrower ones behind it. A rule with times at 0 is
        // used up and passed over.
        const auto rule = std::find_if(rules_.begin(), rules_.end(), [&sent](const auto& candidate) {
            return candidate.second.times != 0 && sent.find(candidate.first) != std::string::npos;
        });
        // The statement gets its own copy of the answer, so later changes to the rule do not reach
        // a result that is being read. Without a matching rule it gets a default answer, which
        // still counts as having an answer.
        state.answer = rule != rules_.end() ? rule->second : ScriptedAnswer{};
        // Only a positive count runs down: times 2 answers twice, reaches 0 and no longer matches.
        // A negative count is left alone and so matches without limit.
        if (rule != rules_.end() && rule->second.times > 0) {
            --rule->second.times;
        }
        state.resultSet = 0;
        state.nextRow = 0;
        state.diagnostics.clear();
        // The diagnostic depends on the scripted SQLSTATE and not on the result code, so a script
        // can attach a message to a successful result too.
        if (!state.answer->sqlState.empty()) {
            state.diagnostics.push_back({state.answer->sqlState, state.answer->nativeError, state.answer->message,
                                         state.answer->sqlServerLine});
        }
        return state.answer->result;
    });
}

// Refuses with 24000 while a result set is open, a check that SQLExecDirect and SQLPrepareW do not
// make. A refused call is not recorded and uses up no rule. Fetching to the end does not close the
// cursor; SQL_CLOSE or a SQLMoreResults that returns SQL_NO_DATA does.
SQLRETURN ScriptedBackEnd::ExecuteCatalogCall(VxOdbcHandle statement, std::string call) {
    const SQLRETURN open = WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        return CurrentResultSet(state) != nullptr ? Fail(state, "24000", "Invalid cursor state") : SQL_SUCCESS;
    });
    return open == SQL_SUCCESS ? Execute(statement, std::move(call)) : open;
}

SQLRETURN ScriptedBackEnd::SQLExecDirectA(VxOdbcHandle statement, SQLCHAR* text, SQLINTEGER length) {
    return Execute(statement, NarrowArgument(text, length));
}

SQLRETURN ScriptedBackEnd::SQLExecDirectW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) {
    return Execute(statement, WideArgument(text, length));
}

// Preparing already runs the text through Execute, so the answer's columns can be described
// straight afterwards. It therefore adds to the records and can use up one turn of a rule, with
// the parameters bound at that moment.
SQLRETURN ScriptedBackEnd::SQLPrepareW(VxOdbcHandle statement, SQLWCHAR* text, SQLINTEGER length) {
    const std::string sql = WideArgument(text, length);
    const SQLRETURN result = Execute(statement, sql);
    // The statement is looked up again under the lock because Execute hands back no state. The
    // text is kept whatever Execute returned, and SQLNumParams counts its markers later.
    std::lock_guard lock(mutex_);
    if (HandleState* state = Find(statement, Kind::Statement)) {
        state->preparedSql = sql;
    }
    return result;
}

SQLRETURN ScriptedBackEnd::SQLColumnsW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                       SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                       SQLSMALLINT tableLength, SQLWCHAR* column, SQLSMALLINT columnLength) {
    return ExecuteCatalogCall(statement, CatalogCall("SQLColumns", catalog, catalogLength, schema, schemaLength,
                                                     table, tableLength, column, columnLength));
}

// The recorded name carries no A or W, so one rule answers both forms of the call.
SQLRETURN ScriptedBackEnd::SQLColumnsA(VxOdbcHandle statement, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                       SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                       SQLSMALLINT tableLength, SQLCHAR* column, SQLSMALLINT columnLength) {
    return ExecuteCatalogCall(statement, CatalogCall("SQLColumns", catalog, catalogLength, schema, schemaLength,
                                                     table, tableLength, column, columnLength));
}

// The table type takes the last place of the recorded call, where SQLColumns has the column name.
SQLRETURN ScriptedBackEnd::SQLTablesW(VxOdbcHandle statement, SQLWCHAR* catalog, SQLSMALLINT catalogLength,
                                      SQLWCHAR* schema, SQLSMALLINT schemaLength, SQLWCHAR* table,
                                      SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) {
    return ExecuteCatalogCall(statement, CatalogCall("SQLTables", catalog, catalogLength, schema, schemaLength,
                                                     table, tableLength, tableType, tableTypeLength));
}

SQLRETURN ScriptedBackEnd::SQLFreeStmt(VxOdbcHandle statement, SQLUSMALLINT option) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        switch (option) {
            case SQL_DROP:
                // The state goes away with its handle, so nothing may use it after this line; the
                // switch leads straight to the return.
                handles_.erase(statement);
                break;
            case SQL_CLOSE:
                // Dropping the answer is what closes the cursor: fetches then fail with 24000 and
                // catalog calls are let through again. Column bindings, parameters and the
                // prepared text stay. The close is recorded even when nothing was open.
                state.answer.reset();
                recordedClosesAndEnds_.push_back("close");
                break;
            case SQL_UNBIND:
                state.bindings.clear();
                break;
            case SQL_RESET_PARAMS:
                state.parameters.clear();
                break;
            default:
                break;
        }
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLBindCol(VxOdbcHandle statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                                      SQLLEN bufferLength, SQLLEN* indicator) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        // As in ODBC, a null buffer unbinds the column.
        if (buffer == nullptr) {
            state.bindings.erase(column);
        } else {
            // Only the pointers are kept. WriteRow writes through them at each later fetch, so
            // they must stay valid until the column is unbound or bound anew.
            state.bindings[column] = Binding{cType, buffer, bufferLength, indicator};
        }
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLBindParameter(VxOdbcHandle statement, SQLUSMALLINT number, SQLSMALLINT inputOutputType,
                                            SQLSMALLINT cType, SQLSMALLINT, SQLULEN, SQLSMALLINT, SQLPOINTER value,
                                            SQLLEN bufferLength, SQLLEN* indicator) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        // Only text sent in is recorded; output parameters are the procedure tests' own.
        if (number == 0) {
            return Fail(state, "07009", "Invalid descriptor index");
        }
        // A binding of another kind replaces the recorded one, whose buffers may be gone.
        if (inputOutputType == SQL_PARAM_INPUT && cType == SQL_C_CHAR) {
            state.parameters[number] = Binding{cType, value, bufferLength, indicator};
        } else {
            state.parameters.erase(number);
        }
        return SQL_SUCCESS;
    });
}

// Converts one scripted row into the bound buffers. Columns are written one after another, so when
// one fails, those handled before it have already been filled.
SQLRETURN ScriptedBackEnd::WriteRow(HandleState& state, const std::vector<std::optional<std::string>>& row) {
    bool cut = false;
    for (const auto& [column, binding] : state.bindings) {
        // A binding beyond the row fails the whole fetch: a binding for column 3 on a row of two
        // values gives 07009.
        if (column == 0 || column > row.size()) {
            return Fail(state, "07009", "Invalid descriptor index");
        }
        const std::optional<std::string>& value = row[column - 1];
        // For a NULL only the indicator changes and the buffer keeps its old content. The C type
        // is not looked at either, so an unsupported type fails only once a value that is not NULL
        // arrives.
        if (!value) {
            if (binding.indicator != nullptr) {
                *binding.indicator = SQL_NULL_DATA;
            }
            continue;
        }
        SQLLEN length = 0;
        switch (binding.cType) {
            case SQL_C_CHAR:
                // The write stands to the left of || on purpose: with cut first, a column after a
                // shortened one would not be written at all.
                cut = Orlevant::WriteOutputText(*value, static_cast<SQLCHAR*>(binding.buffer), binding.bufferLength) ||
                      cut;
                // Reports the full length even when the text was cut, so the caller can tell how
                // much is missing: "hello" gives 5 whatever the buffer holds.
                length = static_cast<SQLLEN>(value->size());
                break;
            case SQL_C_WCHAR: {
                const Orlevant::SqlWString text = Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(*value));
                // The binding gives its length in bytes while the text is counted in SQLWCHAR
                // units, hence the division here and the multiplication below. With two-byte units
                // a buffer of 10 bytes has room for 5, and "abc" reports 6.
                cut = Orlevant::WriteOutputText(text, static_cast<SQLWCHAR*>(binding.buffer),
                                                binding.bufferLength / static_cast<SQLLEN>(sizeof(SQLWCHAR))) ||
                      cut;
                length = static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR));
                break;
            }
            // Numeric targets ignore the bound buffer length, as their size is fixed by the type.
            // The scripted text must begin with a number that fits, since std::stol, std::stoll
            // and std::stod throw otherwise.
            case SQL_C_SLONG:
            case SQL_C_LONG:
                *static_cast<SQLINTEGER*>(binding.buffer) = static_cast<SQLINTEGER>(std::stol(*value));
                length = sizeof(SQLINTEGER);
                break;
            case SQL_C_SBIGINT:
                *static_cast<SQLBIGINT*>(binding.buffer) = std::stoll(*value);
                length = sizeof(SQLBIGINT);
                break;
            case SQL_C_DOUBLE:
                *static_cast<SQLDOUBLE*>(binding.buffer) = std::stod(*value);
                length = sizeof(SQLDOUBLE);
                break;
            default:
                return Fail(state, "HY003", "Program type out of range");
        }
        if (binding.indicator != nullptr) {
            *binding.indicator = length;
        }
    }
    return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Each call delivers one row of the current result set. A scripted failure is tested before the
// end of the rows, so it can also strike where SQL_NO_DATA would come.
SQLRETURN ScriptedBackEnd::SQLFetch(VxOdbcHandle statement) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        // As every ODBC call, a fetch starts with no diagnostics of earlier calls.
        state.diagnostics.clear();
        const ScriptedResultSet* resultSet = CurrentResultSet(state);
        if (resultSet == nullptr) {
            return Fail(state, "24000", "Invalid cursor state");
        }
        // With two rows and fetchFailsAt 2, both rows arrive and the third fetch reports the lost
        // link. nextRow does not move, so fetching again fails the same way.
        if (resultSet->fetchFailsAt == state.nextRow) {
            return Fail(state, "08S01", "Communication link failure", resultSet->fetchFailureNativeError);
        }
        // The answer stays in place here, so the cursor remains open after the last row.
        if (state.nextRow >= resultSet->rows.size()) {
            return SQL_NO_DATA;
        }
        // The position moves on before the row is written, so a row that WriteRow refuses is not
        // offered again.
        return WriteRow(state, resultSet->rows[state.nextRow++]);
    });
}

SQLRETURN ScriptedBackEnd::SQLRowCount(VxOdbcHandle statement, SQLLEN* rowCount) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        *rowCount = state.answer ? state.answer->rowCount : -1;
        return SQL_SUCCESS;
    });
}

// Moves on even when rows of the current set are unread. With two sets the first call selects the
// second and the next returns SQL_NO_DATA; that also drops the answer, after which SQLRowCount
// gives -1 and a catalog call is allowed.
SQLRETURN ScriptedBackEnd::SQLMoreResults(VxOdbcHandle statement) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        if (!state.answer || state.resultSet + 1 >= state.answer->resultSets.size()) {
            state.answer.reset();
            return SQL_NO_DATA;
        }
        ++state.resultSet;
        state.nextRow = 0;
        return SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLCancel(VxOdbcHandle statement) {
    return WithHandle(statement, Kind::Statement, [](HandleState&) -> SQLRETURN { return SQL_SUCCESS; });
}

// The count is written before the scripted return code is chosen, so a test can make this call
// fail and the output is still set. A statement without a result set has 0 columns.
SQLRETURN ScriptedBackEnd::SQLNumResultCols(VxOdbcHandle statement, SQLSMALLINT* columnCount) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        const ScriptedResultSet* resultSet = CurrentResultSet(state);
        *columnCount = resultSet != nullptr ? static_cast<SQLSMALLINT>(resultSet->columns.size()) : 0;
        return state.answer ? state.answer->numResultColsResult : SQL_SUCCESS;
    });
}

// One body for both character types, which differ only in how the name is converted. Each output
// except the name may be null and is then skipped. Type, digits and nullability are the same for
// every column; only name and width come from the script.
template <typename Character>
SQLRETURN ScriptedBackEnd::DescribeColumn(VxOdbcHandle statement, SQLUSMALLINT column, Character* name,
                                          SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                          SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        const ScriptedResultSet* resultSet = CurrentResultSet(state);
        if (resultSet == nullptr || column == 0 || column > resultSet->columns.size()) {
            return Fail(state, "07009", "Invalid descriptor index");
        }
        const std::string& columnName = resultSet->columns[column - 1];
        bool cut = false;
        if constexpr (std::is_same_v<Character, SQLWCHAR>) {
            const Orlevant::SqlWString text = Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(columnName));
            // bufferLength counts characters here, as ODBC defines it for column names, so it is
            // not divided as WriteRow does for data. The length reported is that of the whole
            // name, cut or not.
            cut = Orlevant::WriteOutputText(text, name, bufferLength);
            if (nameLength != nullptr) {
                *nameLength = static_cast<SQLSMALLINT>(text.size());
            }
        } else {
            cut = Orlevant::WriteOutputText(columnName, name, bufferLength);
            if (nameLength != nullptr) {
                *nameLength = static_cast<SQLSMALLINT>(columnName.size());
            }
        }
        if (sqlType != nullptr) {
            *sqlType = SQL_VARCHAR;
        }
        if (columnSize != nullptr) {
            *columnSize = ColumnWidth(*resultSet, column - 1);
        }
        if (decimalDigits != nullptr) {
            *decimalDigits = 0;
        }
        if (nullable != nullptr) {
            *nullable = SQL_NULLABLE;
        }
        return cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    });
}

SQLRETURN ScriptedBackEnd::SQLDescribeColA(VxOdbcHandle statement, SQLUSMALLINT column, SQLCHAR* name,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                           SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return DescribeColumn(statement, column, name, bufferLength, nameLength, sqlType, columnSize, decimalDigits,
                          nullable);
}

SQLRETURN ScriptedBackEnd::SQLDescribeColW(VxOdbcHandle statement, SQLUSMALLINT column, SQLWCHAR* name,
                                           SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* sqlType,
                                           SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return DescribeColumn(statement, column, name, bufferLength, nameLength, sqlType, columnSize, decimalDigits,
                          nullable);
}

// Answers the display size alone, from the same ColumnWidth that SQLDescribeCol reports, so the
// two agree. The column is checked before the field, so a bad column gives 07009 whatever the
// field is.
SQLRETURN ScriptedBackEnd::SQLColAttributesW(VxOdbcHandle statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                             SQLPOINTER, SQLSMALLINT, SQLSMALLINT*, SQLLEN* numericAttribute) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        const ScriptedResultSet* resultSet = CurrentResultSet(state);
        if (resultSet == nullptr || column == 0 || column > resultSet->columns.size()) {
            return Fail(state, "07009", "Invalid descriptor index");
        }
        if (field != SQL_COLUMN_DISPLAY_SIZE) {
            return Fail(state, "HY091", "Invalid descriptor field identifier");
        }
        *numericAttribute = static_cast<SQLLEN>(ColumnWidth(*resultSet, column - 1));
        return SQL_SUCCESS;
    });
}

// Gives the same description for every parameter number, whether or not the statement has such a
// parameter. All four output pointers must be valid.
SQLRETURN ScriptedBackEnd::SQLDescribeParam(VxOdbcHandle statement, SQLUSMALLINT, SQLSMALLINT* sqlType, SQLULEN* size,
                                            SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return WithHandle(statement, Kind::Statement, [&](HandleState&) -> SQLRETURN {
        *sqlType = SQL_VARCHAR;
        *size = 255;
        *decimalDigits = 0;
        *nullable = SQL_NULLABLE;
        return SQL_SUCCESS;
    });
}

// Works on the text kept by SQLPrepareW; text sent through SQLExecDirect does not change the
// count. "SELECT ?, ?" gives 2, and a '?' inside a quoted literal counts as well.
SQLRETURN ScriptedBackEnd::SQLNumParams(VxOdbcHandle statement, SQLSMALLINT* parameterCount) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        *parameterCount = static_cast<SQLSMALLINT>(std::count(state.preparedSql.begin(), state.preparedSql.end(), '?'));
        return SQL_SUCCESS;
    });
}

// The row count travels as a number inside the pointer argument, so it is compared as an integer
// and not read through. A size of 1 passes and 10 is refused with HYC00. Other attributes are
// accepted without being stored.
SQLRETURN ScriptedBackEnd::SQLSetStmtAttrW(VxOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                          SQLINTEGER) {
    return WithHandle(statement, Kind::Statement, [&](HandleState& state) -> SQLRETURN {
        // Like a driver without block cursors: rows come one at a time.
        if (attribute == SQL_ATTR_ROW_ARRAY_SIZE && reinterpret_cast<std::uintptr_t>(value) != 1) {
            return Fail(state, "HYC00", "Optional feature not implemented");
        }
        return SQL_SUCCESS;
    });
}

}  // namespace VxlTest
