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
// The record's native error travels with it (RowDiagnostic), and the client
// answers it from there.
constexpr std::array<SQLSMALLINT, 8> RecordFields = {
    SQL_DIAG_SQLSTATE,     SQL_DIAG_MESSAGE_TEXT,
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
DiagnosticFieldAnswer AnswerOf(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record,
                               SQLSMALLINT field, std::size_t& width) {
    const AskHints hints{width, FetchedTextUnits};
    ValueAnswer<SQLSMALLINT> answer = AskDiagnosticField<Unit>(
        backEnd, SQL_HANDLE_STMT, statement, record, field, FetchedTextUnits * std::int64_t{sizeof(Unit)}, hints);
    if (answer.cut) {
        answer = AskDiagnosticField<Unit>(backEnd, SQL_HANDLE_STMT, statement, record, field, LongestFieldBuffer);
    }
    if (SQL_SUCCEEDED(answer.result) && answer.width != 0) {
        width = answer.width;
    }
    return DiagnosticFieldAnswer{record, field, std::uint8_t{sizeof(Unit) == sizeof(SQLWCHAR)},
                                 static_cast<std::int16_t>(answer.result), answer.value,
                                 static_cast<std::int16_t>(answer.length)};
}

// Fields whose answer does not change within a connection, follows from the
// record's SQLSTATE, or from the statement's result.
bool SameWithinConnection(SQLSMALLINT field) {
    return field == SQL_DIAG_CONNECTION_NAME || field == SQL_DIAG_SERVER_NAME;
}
bool SameForSqlState(SQLSMALLINT field) {
    return field == SQL_DIAG_CLASS_ORIGIN || field == SQL_DIAG_SUBCLASS_ORIGIN;
}
// The driver manager answers both from the record it also reads whole.
bool SameForRecordRead(SQLSMALLINT field) {
    return field == SQL_DIAG_SQLSTATE || field == SQL_DIAG_MESSAGE_TEXT;
}
bool SameWithinResult(SQLSMALLINT field) {
    return field == SQL_DIAG_DYNAMIC_FUNCTION || field == SQL_DIAG_DYNAMIC_FUNCTION_CODE;
}
// The fields a row's record answers for itself: asked for every row.
bool RowOwn(SQLSMALLINT field) {
    return !SameWithinConnection(field) && !SameForSqlState(field) && !SameForRecordRead(field) &&
           !SameWithinResult(field);
}

}  // namespace

template <class Unit>
DiagnosticFieldAnswer KeptFieldAnswers::Answer(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record,
                                               SQLSMALLINT field, const RowDiagnostic& read) {
    constexpr bool wide = sizeof(Unit) == sizeof(SQLWCHAR);
    const bool shared = !RowOwn(field);
    Key key{field, wide, {}, {}};
    if (SameForSqlState(field) || SameForRecordRead(field)) {
        key.state = read.state;
    }
    if (SameForRecordRead(field)) {
        key.message = read.message;
    }
    if (shared) {
        if (const auto found = answers_.find(key); found != answers_.end()) {
            DiagnosticFieldAnswer answer = found->second;
            answer.record = record;
            return answer;
        }
    }
    std::size_t& width = widths_[{field, wide}];
    DiagnosticFieldAnswer answer = AnswerOf<Unit>(backEnd, statement, record, field, width);
    // A result whose every row warns differently (a message naming its row) would
    // keep them all: the SQLSTATE and message fields are kept for a few messages only.
    const bool roomToKeep = !SameForRecordRead(field) || recordReadAnswers_ < MostRecordReadAnswers;
    if (shared && roomToKeep && SQL_SUCCEEDED(answer.result)) {
        answers_.emplace(key, answer);
        recordReadAnswers_ += SameForRecordRead(field) ? 1 : 0;
    }
    return answer;
}

void KeptFieldAnswers::ForgetResult() {
    std::erase_if(answers_, [](const auto& kept) {
        return SameWithinResult(kept.first.field) || SameForRecordRead(kept.first.field);
    });
    recordReadAnswers_ = 0;
    last_.clear();
}

FieldAnswers KeptFieldAnswers::SameAsLast(SQLSMALLINT record, const RowDiagnostic& read) const {
    const auto found = last_.find(record);
    if (found == last_.end() || found->second.state != read.state || found->second.message != read.message) {
        return nullptr;
    }
    return found->second.answers;
}

FieldAnswers KeptFieldAnswers::KeepLast(SQLSMALLINT record, const RowDiagnostic& read, FieldAnswers answers) {
    last_[record] = LastRecord{read.state, read.message, answers};
    return answers;
}

template <class Unit>
ValueAnswer<SQLSMALLINT> AskDiagnosticField(IVxOdbcBackEnd& backEnd, SQLSMALLINT handleType, VxOdbcHandle handle,
                                            SQLSMALLINT record, SQLSMALLINT field, std::int64_t bufferLength,
                                            const AskHints& hints) {
    constexpr bool wide = sizeof(Unit) == sizeof(SQLWCHAR);
    ValueAnswer<SQLSMALLINT> answer = AskValue<Unit, SQLSMALLINT>(
        ShapeOfDiagnosticField(field), bufferLength,
        [&](auto... outputs) {
            if constexpr (wide) {
                return backEnd.SQLGetDiagFieldW(handleType, handle, record, field, outputs...);
            } else {
                return backEnd.SQLGetDiagFieldA(handleType, handle, record, field, outputs...);
            }
        },
        hints);
    if (!answer.nothingWritten || field != SQL_DIAG_MESSAGE_TEXT) {
        return answer;
    }
    const auto fromRecord = [&](void* value, SQLSMALLINT asked, SQLSMALLINT* length) {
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
    };
    return AskText<Unit, SQLSMALLINT>(bufferLength, fromRecord, hints.textUnits);
}

template ValueAnswer<SQLSMALLINT> AskDiagnosticField<SQLCHAR>(IVxOdbcBackEnd&, SQLSMALLINT, VxOdbcHandle,
                                                              SQLSMALLINT, SQLSMALLINT, std::int64_t, const AskHints&);
template ValueAnswer<SQLSMALLINT> AskDiagnosticField<SQLWCHAR>(IVxOdbcBackEnd&, SQLSMALLINT, VxOdbcHandle,
                                                               SQLSMALLINT, SQLSMALLINT, std::int64_t, const AskHints&);

void FetchedRecordFields(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record, RowDiagnostic& read,
                         KeptFieldAnswers& kept) {
    // A number is the same in either form: the driver manager converts texts only.
    const auto keepField = [&](std::vector<DiagnosticFieldAnswer>& answers, SQLSMALLINT number, SQLSMALLINT field) {
        answers.push_back(kept.Answer<SQLWCHAR>(backEnd, statement, number, field, read));
        if (IsTextDiagnosticField(field)) {
            answers.push_back(kept.Answer<SQLCHAR>(backEnd, statement, number, field, read));
        } else {
            answers.push_back(answers.back());
            answers.back().wide = 0;
        }
    };
    const auto eachField = [&](bool rowOwn, std::vector<DiagnosticFieldAnswer>& answers) {
        for (const SQLSMALLINT field : RecordFields) {
            if (RowOwn(field) == rowOwn) {
                keepField(answers, record, field);
            }
        }
        if (record == 1) {
            for (const SQLSMALLINT field : HeaderFields) {
                if (RowOwn(field) == rowOwn) {
                    keepField(answers, 0, field);
                }
            }
        }
    };
    // A record with the SQLSTATE and message of the last of its number shares
    // that one's other answers.
    read.own.clear();
    eachField(true, read.own);
    read.fields = kept.SameAsLast(record, read);
    if (read.fields == nullptr) {
        auto answers = std::make_shared<std::vector<DiagnosticFieldAnswer>>();
        eachField(false, *answers);
        read.fields = kept.KeepLast(record, read, std::move(answers));
    }
}

}  // namespace Orlevant
