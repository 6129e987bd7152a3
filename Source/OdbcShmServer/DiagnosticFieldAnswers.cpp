// The answers of SQLGetDiagField: one call's, and a fetched row's kept whole.
#include "DiagnosticFieldAnswers.h"

#include "OdbcDriverManager/DiagnosticFields.h"
#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <array>
#include <limits>

namespace Orlevant {
namespace {

ValueShape ShapeOfDiagnosticField(SQLSMALLINT field) {
    if (IsTextDiagnosticField(field)) {
        return ValueShape::Text;
    }
    switch (field) {
    case SQL_DIAG_CURSOR_ROW_COUNT: case SQL_DIAG_ROW_COUNT: case SQL_DIAG_ROW_NUMBER:
        return ValueShape::Length;
    default:
        return ValueShape::Number;
    }
}

// The fields of a record, and those of the header, that ODBC defines; the
// count of records travels as the number of records.
constexpr std::array<SQLSMALLINT, 9> RecordFields = {
    SQL_DIAG_SQLSTATE,     SQL_DIAG_MESSAGE_TEXT,    SQL_DIAG_NATIVE,
    SQL_DIAG_CLASS_ORIGIN, SQL_DIAG_SUBCLASS_ORIGIN, SQL_DIAG_CONNECTION_NAME,
    SQL_DIAG_SERVER_NAME,  SQL_DIAG_ROW_NUMBER,      SQL_DIAG_COLUMN_NUMBER};
constexpr std::array<SQLSMALLINT, 5> HeaderFields = {SQL_DIAG_RETURNCODE, SQL_DIAG_ROW_COUNT,
                                                     SQL_DIAG_CURSOR_ROW_COUNT, SQL_DIAG_DYNAMIC_FUNCTION,
                                                     SQL_DIAG_DYNAMIC_FUNCTION_CODE};

// The longest buffer a caller can give a diagnostic field: a text cut for it
// is the text cut for any shorter one. A text is asked in the buffer every
// text call is given at least, and again in the longest only when it is cut
// there: most rows of a cut result are warned, and each keeps every field.
constexpr std::int64_t LongestFieldBuffer = std::numeric_limits<SQLSMALLINT>::max();

template <class Unit>
DiagnosticFieldAnswer KeptAnswer(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record,
                                 SQLSMALLINT field) {
    ValueAnswer<SQLSMALLINT> answer = AskDiagnosticField<Unit>(
        backEnd, SQL_HANDLE_STMT, statement, record, field, DiagnosticTextUnits * std::int64_t{sizeof(Unit)});
    if (answer.cut) {
        answer = AskDiagnosticField<Unit>(backEnd, SQL_HANDLE_STMT, statement, record, field, LongestFieldBuffer);
    }
    return DiagnosticFieldAnswer{record, field, std::uint8_t{sizeof(Unit) == sizeof(SQLWCHAR)},
                                 static_cast<std::int16_t>(answer.result), answer.value,
                                 static_cast<std::int16_t>(answer.length)};
}

void KeepField(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record, SQLSMALLINT field,
               std::vector<DiagnosticFieldAnswer>& answers) {
    answers.push_back(KeptAnswer<SQLWCHAR>(backEnd, statement, record, field));
    answers.push_back(KeptAnswer<SQLCHAR>(backEnd, statement, record, field));
}

}  // namespace

template <class Unit>
ValueAnswer<SQLSMALLINT> AskDiagnosticField(IVxOdbcBackEnd& backEnd, SQLSMALLINT handleType, VxOdbcHandle handle,
                                            SQLSMALLINT record, SQLSMALLINT field, std::int64_t bufferLength) {
    constexpr bool wide = sizeof(Unit) == sizeof(SQLWCHAR);
    ValueAnswer<SQLSMALLINT> answer =
        AskValue<Unit, SQLSMALLINT>(ShapeOfDiagnosticField(field), bufferLength, [&](auto... outputs) {
            if constexpr (wide) {
                return backEnd.SQLGetDiagFieldW(handleType, handle, record, field, outputs...);
            } else {
                return backEnd.SQLGetDiagFieldA(handleType, handle, record, field, outputs...);
            }
        });
    if (!answer.nothingWritten || field != SQL_DIAG_MESSAGE_TEXT) {
        return answer;
    }
    return AskText<Unit, SQLSMALLINT>(bufferLength, [&](void* value, SQLSMALLINT asked, SQLSMALLINT* length) {
        std::array<Unit, SqlStateUnits> state{};
        SQLINTEGER nativeError = 0;
        const auto units = static_cast<SQLSMALLINT>(asked / static_cast<SQLSMALLINT>(sizeof(Unit)));
        SQLSMALLINT told = 0;
        SQLRETURN result = SQL_SUCCESS;
        if constexpr (wide) {
            result = backEnd.SQLGetDiagRecW(handleType, handle, record, state.data(), &nativeError,
                                            static_cast<SQLWCHAR*>(value), units, &told);
        } else {
            result = backEnd.SQLGetDiagRecA(handleType, handle, record, state.data(), &nativeError,
                                            static_cast<SQLCHAR*>(value), units, &told);
        }
        *length = static_cast<SQLSMALLINT>(told * static_cast<SQLSMALLINT>(sizeof(Unit)));
        return result;
    });
}

template ValueAnswer<SQLSMALLINT> AskDiagnosticField<SQLCHAR>(IVxOdbcBackEnd&, SQLSMALLINT, VxOdbcHandle,
                                                              SQLSMALLINT, SQLSMALLINT, std::int64_t);
template ValueAnswer<SQLSMALLINT> AskDiagnosticField<SQLWCHAR>(IVxOdbcBackEnd&, SQLSMALLINT, VxOdbcHandle,
                                                               SQLSMALLINT, SQLSMALLINT, std::int64_t);

std::vector<DiagnosticFieldAnswer> FetchedRecordFields(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement,
                                                       SQLSMALLINT record) {
    std::vector<DiagnosticFieldAnswer> answers;
    for (const SQLSMALLINT field : RecordFields) {
        KeepField(backEnd, statement, record, field, answers);
    }
    if (record == 1) {
        for (const SQLSMALLINT field : HeaderFields) {
            KeepField(backEnd, statement, 0, field, answers);
        }
    }
    return answers;
}

}  // namespace Orlevant
