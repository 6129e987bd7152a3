// Load actions: the up to three action programs of a load table, read and written back.
#include <sqlext.h>

#include <map>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// The action numbers a write brings in line.
constexpr int kWrittenActions = 3;
// The highest action number the reader takes. The suite writes actions 1 to 3, and
// a few more may come from elsewhere, but the list gets one entry per number up to
// the highest stored one: a damaged number near 2^31 must not make it billions long.
constexpr int kHighestReadAction = 100;

// Entry number - 1 of programs, or the empty text when the list is shorter.
CString ProgramOf(const std::vector<CString>& programs, int number) {
    return static_cast<std::size_t>(number) <= programs.size() ? programs[number - 1] : CString();
}

// The statement that makes the stored program of number the new one, the program
// a parameter of it (values); empty when there is nothing to write.
CString ActionWrite(int objectKey, int number, const CString& stored, const CString& wanted,
                    std::vector<CString>& values) {
    CString sql;
    if (stored.IsEmpty() && !wanted.IsEmpty()) {
        sql.Format("INSERT INTO %svx_load_act (la_obj_key, la_act_number, la_program) VALUES (%d, %d, ?)",
                   MetaSchema.GetString(), objectKey, number);
        values.push_back(wanted);
    } else if (!stored.IsEmpty() && wanted.IsEmpty()) {
        sql.Format("DELETE FROM %svx_load_act WHERE la_obj_key = %d AND la_act_number = %d", MetaSchema.GetString(),
                   objectKey, number);
    } else if (!stored.IsEmpty()) {
        sql.Format("UPDATE %svx_load_act SET la_program = ? WHERE la_obj_key = %d AND la_act_number = %d",
                   MetaSchema.GetString(), objectKey, number);
        values.push_back(wanted);
    } else {
        return CString();
    }
    return sql + MetaTerminator;
}

}  // namespace

bool CVxlMetaCom::GetLoadActionPrograms(int objectKey, std::vector<CString>& programs) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString source;
    source.Format("FROM %svx_load_act WHERE la_obj_key = %d ORDER BY la_act_number", MetaSchema.GetString(),
                  objectKey);
    const CString sql = "SELECT la_program, la_act_number " + source;
    // A program its driver would cut at a NUL is refused before it is read.
    StoredValueCheck storedPrograms({{"la_program", StoredForm::Text}}, source + MetaTerminator);
    if (!RefuseStoredValueFaults(statement, storedPrograms, "Attempt to read load actions has failed!\n")) {
        return false;
    }
    StoredTextColumn program(StoredText::LoadActionProgram);
    IntColumn number;
    program.BindTo(statement, 1);
    statement.Bind(2, number);
    if (!SQL_SUCCEEDED(statement.ExecuteUnchecked(sql + MetaTerminator))) {
        return false;
    }
    std::map<int, CString> byNumber;
    SQLRETURN fetched;
    while (SQL_SUCCEEDED(fetched = statement.FetchUnchecked())) {
        CString text;
        CString what;
        what.Format("Action program %d of load table %d", number.Value(), objectKey);
        if (ReportRefusal(*this, program.Read(text, what))) {
            return false;
        }
        if (number.Value() < 1 || text.IsEmpty()) {
            continue;
        }
        if (number.Value() > kHighestReadAction) {
            lastError.Format("Load table %d has an action program numbered %d; action numbers above %d are not read",
                             objectKey, number.Value(), kHighestReadAction);
            return false;
        }
        byNumber.emplace(number.Value(), text);
    }
    // A failing fetch is not the end of the rows: what was read may be partial.
    if (fetched != SQL_NO_DATA) {
        return false;
    }
    if (!byNumber.empty()) {
        programs.assign(static_cast<std::size_t>(byNumber.rbegin()->first), CString());
        for (const auto& [action, text] : byNumber) {
            programs[action - 1] = text;
        }
    }
    return true;
}

bool CVxlMetaCom::UpdateLoadActionProgram(int objectKey, const std::vector<CString>& programs) {
    for (size_t i = 0; i < programs.size(); ++i) {
        CString field;
        field.Format("Load action program %d", static_cast<int>(i) + 1);
        if (ReportRefusal(*this, StoredTextRefusal(StoredText::LoadActionProgram, programs[i], field))) {
            return false;
        }
        // Only the first actions are written: a program after them would be lost without a word.
        if (i >= kWrittenActions && !programs[i].IsEmpty()) {
            lastError.Format("Load table %d takes at most %d action programs; nothing was written.", objectKey,
                             kWrittenActions);
            TraceMessage(lastError);
            return false;
        }
    }
    std::vector<CString> stored;
    if (!GetLoadActionPrograms(objectKey, stored)) {
        return false;
    }
    bool skipped = false;
    for (int number = 1; number <= kWrittenActions; ++number) {
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            skipped = true;
            continue;
        }
        std::vector<CString> values;
        const CString sql =
            ActionWrite(objectKey, number, ProgramOf(stored, number), ProgramOf(programs, number), values);
        if (sql.IsEmpty()) {
            continue;
        }
        statement.BindTexts(values);
        // A refused statement says why, with the driver's text.
        if (!statement.Execute(sql, "Unable to write the load action programs", MetaCheck{.appendDriverText = true})) {
            return false;
        }
    }
    // An action that could not be written leaves the stored programs out of line.
    return !skipped;
}
