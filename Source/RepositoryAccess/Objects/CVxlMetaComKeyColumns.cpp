// The business-key and history columns of a table, read as and written from comma-separated name lists.
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "TransactionalWrite.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

using Orlevant::ObjectType;

// Indicators run 0-9, then a-z.
constexpr int MaxBusinessKeyColumns = 36;

// The types whose column tables hold key roles.
bool HasKeyRoles(int type) {
    // A type left out of this list has no key roles: the two readers then return true with empty
    // results, and SetBusinessKey returns true without writing.
    for (ObjectType keyed : {ObjectType::KpiFactTable, ObjectType::FactTable, ObjectType::Dimension,
                             ObjectType::StageTable, ObjectType::Aggregate, ObjectType::DimensionView,
                             ObjectType::View, ObjectType::DataStore, ObjectType::Edw3Nf, ObjectType::Hub,
                             ObjectType::Satellite, ObjectType::Link, ObjectType::Custom1, ObjectType::Custom2}) {
        if (IsObjectType(type, keyed)) {
            return true;
        }
    }
    return false;
}

// Dimensions mark their current-flag column with '3', every other type with '7'.
bool IsDimensionLike(int type) {
    return IsObjectType(type, ObjectType::Dimension) || IsObjectType(type, ObjectType::DimensionView);
}

// The terminator goes on last, so sql must be complete, its WHERE and ORDER BY included, when it
// is handed over.
CString ColumnSql(const CString& sql, int type) {
    return ReplaceMetaTablePlaceholders(sql, type, "COLUMN") + MetaTerminator;
}

// The separator is added only before a second or later name, so "A" and then "B" gives "A, B", and
// an empty name leaves no stray comma.
void AppendName(CString& list, const CString& name) {
    if (!name.IsEmpty()) {
        list += (list.IsEmpty() ? CString() : CString(", ")) + name;
    }
}

// False, with error set, when name is not a plain identifier (column names go into
// the statements as text, so nothing that could end a literal is taken) or is wider
// than a stored column name (a role given to it would be read back as another name).
bool IsColumnName(const CString& name, CString& error) {
    if (!IsPlainIdentifier(name)) {
        error.Format("\"%s\" is not a column name.", name.GetString());
        return false;
    }
    // The error is assigned on success too, as an empty text, so a caller that passes lastError
    // loses what it held before.
    error = StoredTextRefusal(StoredText::ColumnName, name, "The column name \"" + name + "\"");
    return error.IsEmpty();
}

// Why a column name read for a role of the object cannot be handed on; empty, with
// name set, when it can.
CString ReadRoleColumn(const StoredTextColumn& column, int objectKey, CString& name) {
    CString what;
    what.Format("A column name of object %d", objectKey);
    return column.Read(name, what);
}

// The non-empty trimmed names of a comma-separated list, in order; false at the
// first that is not a column name.
bool SplitColumnNames(CString list, std::vector<CString>& names, CString& error) {
    list.Trim();
    // The added comma closes the last name like the others, so the loop needs no extra step after
    // it: "ID, CODE" is cut as "ID, CODE," into ID and CODE. An empty list becomes a single comma,
    // whose one empty piece is skipped.
    list += ",";
    for (int start = 0, comma = list.Find(','); comma >= 0; start = comma + 1, comma = list.Find(',', start)) {
        CString name = list.Mid(start, comma - start);
        name.Trim();
        if (name.IsEmpty()) {
            continue;
        }
        if (!IsColumnName(name, error)) {
            return false;
        }
        // Order and duplicates are kept, and SetBusinessKey numbers the columns by their position
        // here. For "A, A" the second update overwrites the first, and A ends with indicator 1.
        names.push_back(name);
    }
    return true;
}

// The indicator of the n-th business-key column (n from 0): 0-9, then a-z.
CString BusinessKeyIndicator(int n) {
    // n = 9 gives '9', n = 10 gives 'a' and n = 35 gives 'z'. The caller must keep n below
    // MaxBusinessKeyColumns, as 36 would run past the letters.
    return CString(static_cast<char>(n < 10 ? '0' + n : 'a' + (n - 10)));
}

// A failure keeps the slot, so that the transaction rolls back before it goes.
const MetaCheck kWriteCheck{.releaseOnError = false, .ignoreNative100 = true};

// "key type is blank or NULL": only columns without another role take a history role.
CString BlankKeyType() {
    // This text tests for blank only. In SQL a NULL compared with '' is not true, so
    // SetHistoryColumns adds its own IS NULL test beside it.
    return MetaDatabaseType == DbTeradata ? "TRIM(BOTH FROM vx_ZA_key_type) = ''" : "LTRIM(RTRIM(vx_ZA_key_type)) = ''";
}

}  // namespace

bool CVxlMetaCom::GetBusinessKeyColumns(int objectType, int objectKey, CString& names, bool byIndicator) {
    // Emptied before the first exit, so the caller never sees an old list, whether the call fails
    // or the type has no key roles.
    names.Empty();
    if (!HasKeyRoles(objectType)) {
        return true;
    }
    CString sql;
    // Key type 'A' marks a business-key column. By indicator, the columns come in the order
    // SetBusinessKey numbered them, with the table order settling ties; otherwise the table order
    // alone counts.
    sql.Format("SELECT vx_ZA_col_name FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d AND vx_ZA_key_type = 'A' %s",
               objectKey, byIndicator ? "ORDER BY vx_ZA_business_key_ind, vx_ZA_order" : "ORDER BY vx_ZA_order");
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    StoredTextColumn name(StoredText::ColumnName);
    name.BindTo(statement, 1);
    CString refusal;
    CString read;
    // Names are gathered in read and handed over only after the last row, so a failure halfway
    // leaves names empty instead of holding part of a key.
    const bool readAll = ReadRows(
        statement, ColumnSql(sql, objectType), "Attempt to find Business Key has failed!\n",
        "Attempt to read Business Key Columns has failed!\n",
        [&] {
            CString column;
            // The condition stores the refusal as well as testing it. Once one name is refused,
            // later rows are still fetched but no longer read or appended, so the first refusal is
            // the one reported.
            if (refusal.IsEmpty() && (refusal = ReadRoleColumn(name, objectKey, column)).IsEmpty()) {
                AppendName(read, column);
            }
        },
        MetaCheck{.ignoreNative100 = true});
    if (!readAll || ReportRefusal(*this, refusal)) {
        return false;
    }
    names = read;
    return true;
}

bool CVxlMetaCom::SetBusinessKey(int objectType, int objectKey, CString names) {
    if (!HasKeyRoles(objectType)) {
        return true;
    }
    // Cut at a NUL, the list would name other columns than the caller's.
    if (ReportRefusal(*this, UnwritableTextRefusal({{names, "The business key column list"}}))) {
        return false;
    }
    // The whole list is checked and counted before the transaction starts, so a bad name or too
    // long a list leaves the stored business key untouched.
    std::vector<CString> columns;
    if (!SplitColumnNames(names, columns, lastError)) {
        return false;
    }
    if (columns.size() > static_cast<size_t>(MaxBusinessKeyColumns)) {
        lastError.Format("A business key of %d columns has more than the %d that can be numbered.",
                         static_cast<int>(columns.size()), MaxBusinessKeyColumns);
        return false;
    }
    // Clearing the old key and writing the new one share a transaction, so a failed update does
    // not leave the object with half a key.
    return RunInTransaction(*this, "Attempt to set Business Key has failed!\n", [&](MetaStatement& statement) {
        CString sql;
        // Must run before the loop below, which gives out 'A' again. Columns no longer in the list
        // lose their role here, and an empty list therefore removes the business key altogether.
        sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_key_type = NULL WHERE vx_ZA_obj_key = %d AND vx_ZA_key_type = 'A'",
                   objectKey);
        if (!statement.Execute(ColumnSql(sql, objectType), "Attempt to reset Business Key (KeyType) has failed!\n",
                               kWriteCheck)) {
            return false;
        }
        // Not limited to key type 'A': the indicator of every column of the object is cleared,
        // including the 'Y' that SetHistoryColumns gives to key types '1', '5' and '6'.
        sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_business_key_ind = NULL WHERE vx_ZA_obj_key = %d", objectKey);
        if (!statement.Execute(ColumnSql(sql, objectType), "Attempt to reset Business Key (KeyInd) has failed!\n",
                               kWriteCheck)) {
            return false;
        }
        for (size_t n = 0; n < columns.size(); ++n) {
            // For the list "B, A", B gets indicator 0 and A gets 1. There is no condition on the
            // present key type, so a column with another role is turned into a business-key
            // column.
            sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_key_type = 'A', vx_ZA_business_key_ind = '%s' "
                       "WHERE vx_ZA_obj_key = %d AND vx_ZA_col_name = ? ",
                       BusinessKeyIndicator(static_cast<int>(n)).GetString(), objectKey);
            // The column's name is the caller's: a value, never statement text.
            statement.BindText(1, columns[n]);
            if (!statement.Execute(ColumnSql(sql, objectType), "Attempt to set Business Key has failed!\n",
                                   kWriteCheck)) {
                return false;
            }
        }
        return true;
    });
}

bool CVxlMetaCom::GetHistoryColumns(int objectType, int objectKey, bool ranges, CString& current,
                                    CString& rangeStart, CString& rangeEnd) {
    // Only the outputs that ranges selects are filled later: the start and end when it is true,
    // the current list when it is false. The others stay empty.
    current.Empty();
    rangeStart.Empty();
    rangeEnd.Empty();
    if (!HasKeyRoles(objectType)) {
        return true;
    }
    CString sql;
    // Each filter text ends in a blank because ORDER BY follows it directly.
    sql.Format("SELECT vx_ZA_col_name, vx_ZA_key_type FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d %s"
               "ORDER BY vx_ZA_business_key_ind, vx_ZA_order",
               objectKey,
               ranges                        ? "AND vx_ZA_key_type IN ('5','6') "
               : IsDimensionLike(objectType) ? "AND vx_ZA_key_type = '3' "
                                             : "AND vx_ZA_key_type = '7' ");
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    StoredTextColumn name(StoredText::ColumnName);
    // One more than the column's width, for the NUL that ODBC writes after a text.
    TextColumn keyType(ColumnWidth::Indicator + 1);
    name.BindTo(statement, 1);
    statement.Bind(2, keyType);
    CString refusal;
    const bool readAll = ReadRows(
        statement, ColumnSql(sql, objectType), "Attempt to find History Columns has failed!\n",
        "Attempt to read History Columns has failed!\n",
        [&] {
            CString column;
            if (!refusal.IsEmpty() || !(refusal = ReadRoleColumn(name, objectKey, column)).IsEmpty()) {
                return;
            }
            // Several columns may hold the current role and are joined into a list. Start and end
            // take one column each, so with two rows of key type '5' the later one in the sort
            // order wins.
            if (!ranges) {
                AppendName(current, column);
            } else if (keyType.Value() == "5") {
                rangeStart = column;
            } else if (keyType.Value() == "6") {
                rangeEnd = column;
            }
        },
        MetaCheck{.ignoreNative100 = true});
    // The rows went straight into the caller's strings, so they are emptied again here; otherwise
    // a failure after the first row would hand back part of the answer.
    if (!readAll || ReportRefusal(*this, refusal)) {
        current.Empty();
        rangeStart.Empty();
        rangeEnd.Empty();
        return false;
    }
    return true;
}

bool CVxlMetaCom::SetHistoryColumns(int objectType, int objectKey, bool ranges, CString current,
                                    CString rangeStart, CString rangeEnd) {
    if (IsObjectType(objectType, ObjectType::LoadTable)) {
        return true;
    }
    if (ReportRefusal(*this, UnwritableTextRefusal({{current, "The current-row column list"},
                                                    {rangeStart, "The range start column"},
                                                    {rangeEnd, "The range end column"}}))) {
        return false;
    }
    // Each write names the key type it gives and the columns it goes to.
    struct Write {
        // This pointer and message refer to string literals, which outlive the list, so copying a
        // Write is enough to keep them valid.
        const char* keyType;
        CString column;
        const char* message;
    };
    std::vector<Write> writes;
    if (ranges) {
        // Trim changes the parameters themselves, which are this method's own copies. A blank
        // start or end is not an error: it gets no write, and the reset below still removes the
        // old one.
        for (Write range : {Write{"5", rangeStart.Trim(), "Attempt to set range start has failed!\n"},
                            Write{"6", rangeEnd.Trim(), "Attempt to set range end has failed!\n"}}) {
            if (range.column.IsEmpty()) {
                continue;
            }
            if (!IsColumnName(range.column, lastError)) {
                return false;
            }
            writes.push_back(range);
        }
    } else {
        std::vector<CString> names;
        if (!SplitColumnNames(current, names, lastError)) {
            return false;
        }
        for (const CString& name : names) {
            // The same choice is made in the filter of GetHistoryColumns and in the reset below;
            // the three must agree, or a column written here would be neither found nor cleared.
            const char* keyType = IsDimensionLike(objectType) ? "3" : "7";
            writes.push_back({keyType, name, "Attempt to history column has failed!\n"});
        }
    }
    return RunInTransaction(*this, "Attempt to reset History Columns has failed!\n", [&](MetaStatement& statement) {
        CString sql;
        // Current and range roles are both cleared whatever ranges says, so setting a range drops
        // the current columns and the reverse. Business-key columns, of type 'A', are left alone.
        sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_key_type = NULL WHERE vx_ZA_obj_key = %d %s", objectKey,
                   IsDimensionLike(objectType) ? "AND vx_ZA_key_type IN ('3','5','6') "
                                               : "AND vx_ZA_key_type IN ('7','5','6') ");
        if (!statement.Execute(ColumnSql(sql, objectType), "Attempt to reset History Columns has failed!\n",
                               kWriteCheck)) {
            return false;
        }
        for (const Write& write : writes) {
            // A column that still has another role, such as 'A', is not matched and keeps it. The
            // reset has to come first, or a column moving from '5' to '6' would not match either.
            // If start and end name the same column, it gets '5' first and the write of '6' passes
            // it by.
            sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_key_type = '%s' WHERE  vx_ZA_obj_key = %d "
                       "AND  vx_ZA_col_name = ? AND   (%s OR vx_ZA_key_type IS NULL)",
                       write.keyType, objectKey, BlankKeyType().GetString());
            statement.BindText(1, write.column);
            if (!statement.Execute(ColumnSql(sql, objectType), write.message, kWriteCheck)) {
                return false;
            }
        }
        // The statements after take no value.
        statement.Reset();
        // Runs after the writes so that the new '5' and '6' columns are included. When ranges is
        // false the reset has removed those two types, and only '1' is left to match.
        // GetHistoryColumns sorts by this indicator before the table order.
        sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_business_key_ind = 'Y' WHERE vx_ZA_obj_key = %d "
                   "AND vx_ZA_key_type in ('1','5','6')",
                   objectKey);
        if (!statement.Execute(ColumnSql(sql, objectType), "Attempt to business key ind has failed!\n", kWriteCheck)) {
            return false;
        }
        return true;
    });
}
