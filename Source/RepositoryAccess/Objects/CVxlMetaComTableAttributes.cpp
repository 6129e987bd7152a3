// Object settings kept in vx_table_attributes and the source-mapping attribute tables.
#include <initializer_list>
#include <span>
#include <vector>

#include "CommonNonMfcLib/Utf8Text.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RowLock.h"
#include "TransactionalWrite.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

enum class RowKey { Object, NegatedObject, Repository };

// What one request number addresses: the row kind, how the row key is formed and
// whether the writer may create the row; the columns whose concatenation is the
// request's text, and those of its source-mapping form, are its stored text fields.
struct AttributeRequest {
    int number;
    char rowType;
    RowKey key;
    bool insertable;  // the writer may create the row
    const StoredTextField* text = nullptr;
    const StoredTextField* mapping = nullptr;
    const char* mappingTable = nullptr;  // "att", "xat" or nullptr

    std::span<const char* const> Columns() const { return ColumnsOf(*text); }
};

const std::vector<AttributeRequest>& TextRequests() {
    static const std::vector<AttributeRequest> requests = [] {
        std::vector<AttributeRequest> all = {
            {2, 'P', RowKey::Object, true},
            {3, 'P', RowKey::Object, true},
            {4, 'S', RowKey::Object, true},
            {5, 'S', RowKey::Object, true},
            {6, 'S', RowKey::Object, true},
            {7, 'S', RowKey::Object, true},
            {8, 'S', RowKey::Object, true},
            {9, 'P', RowKey::Object, true},
            {10, 'S', RowKey::Object, true},
            {11, 'A', RowKey::Object, true},
            {12, 'D', RowKey::Object, true},
            {13, 'A', RowKey::Object, true},
            {14, 'O', RowKey::NegatedObject, true},
            {15, 'B', RowKey::Object, true},
            {16, 'T', RowKey::Object, true},
            {17, 'M', RowKey::Repository, true},
            {18, 'M', RowKey::Repository, false},
            // The 'C' row is created by the generation-spec and where-clause writers;
            // these requests only extend it.
            {19, 'C', RowKey::Object, false},
            {20, 'C', RowKey::Object, false},
            {21, 'E', RowKey::Object, true},
            {23, 'U', RowKey::Object, true},
        };
        for (AttributeRequest& request : all) {
            request.text = StoredText::AttributeRequestText(request.number);
            request.mapping = StoredText::SourceMappingRequestText(request.number);
            if (request.mapping != nullptr) {
                request.mappingTable = CString(request.mapping->table) == "vx_source_mapping_xat" ? "xat" : "att";
            }
        }
        return all;
    }();
    return requests;
}

const AttributeRequest* FindTextRequest(int number) {
    for (const AttributeRequest& request : TextRequests()) {
        if (request.number == number) {
            return &request;
        }
    }
    return nullptr;
}

constexpr int kProcedureKeyRequest = 22;
constexpr int kStatementSeparatorRequest = 18;

// Every check of these readers and writers appends the driver's text, counts
// success with information as success, releases on error and ignores native 100.
const MetaCheck kAttributeCheck{.appendDriverText = true, .ignoreNative100 = true};

int RowKeyOf(const AttributeRequest& request, int objectKey) {
    switch (request.key) {
        case RowKey::NegatedObject: return -objectKey;
        case RowKey::Repository: return 0;
        case RowKey::Object: break;
    }
    return objectKey;
}

CString Joined(std::span<const char* const> parts, const char* separator) {
    CString text;
    for (const char* part : parts) {
        if (!text.IsEmpty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

// The text of field cut into one piece per column, each a value to bind; the cuts
// fall between characters.
std::vector<CString> TextPieces(const StoredTextField& field, const CString& text) {
    std::vector<CString> pieces;
    CString rest = text;
    for (size_t i = 0; i < ColumnsOf(field).size(); ++i) {
        const int bytes = static_cast<int>(Orlevant::Utf8PrefixBytes(rest.str(), ColumnWidthOf(field)));
        pieces.push_back(rest.Left(bytes));
        rest = rest.Mid(bytes);
    }
    return pieces;
}

// What a request's text is called where it is refused.
CString RequestTextName(int request, const char* owner, int key) {
    CString what;
    what.Format("The text of Attribute request Type(%d) of %s %d", request, owner, key);
    return what;
}

// Runs a query of one row that selects the columns of field, joined into text;
// found tells whether the row was there. A piece stored longer than its column
// holds is refused, what naming the text: its cut form would join into another
// text, a pair list without its last pairs.
bool ReadJoinedColumns(MetaStatement& statement, const CString& sql, const StoredTextField& field,
                       const CString& findMessage, const CString& readMessage, const CString& what, CString& text,
                       bool& found) {
    const size_t columns = ColumnsOf(field).size();
    std::vector<TextColumn> values(columns, TextColumn(ColumnWidthOf(field) + 1));
    for (size_t i = 0; i < columns; ++i) {
        statement.Bind(static_cast<int>(i) + 1, values[i]);
    }
    const FetchResult fetched = ReadFirstRow(statement, sql, findMessage, readMessage, kAttributeCheck);
    if (fetched == FetchResult::Failed) {
        return false;
    }
    found = fetched == FetchResult::Row;
    if (!found) {
        return true;
    }
    CString joined;
    for (const TextColumn& value : values) {
        if (ReportRefusal(statement.Meta(), CutTextRefusal(value, what))) {
            return false;
        }
        joined += value.Value();
    }
    text += joined;
    return true;
}

// A request number that the operation does not serve; false for the caller.
bool RefuseAttributeRequest(CString& lastError, int request) {
    lastError.Format("Unknown Attribute request Type(%d)", request);
    return false;
}

// A text longer than the request's field would lose its end, and one holding a
// NUL all after the NUL, so either is refused instead.
bool IsUnstorableAttribute(CString& lastError, const CString& text, int request, const StoredTextField& field) {
    CString name;
    name.Format("The text of Attribute request Type(%d)", request);
    lastError = UnwritableTextRefusal({{text, name}});
    if (!lastError.IsEmpty()) {
        return true;
    }
    const size_t characters = Orlevant::Utf8CharacterCount(text.str());
    if (characters <= static_cast<size_t>(field.width)) {
        return false;
    }
    lastError.Format("The text of %zu characters is longer than the %d characters that Attribute request Type(%d) "
                     "can store.",
                     characters, field.width, request);
    return true;
}

// The request a text writer serves, or nullptr with lastError telling why it refuses.
const AttributeRequest* WritableTextRequest(CString& lastError, int request, const CString& text) {
    const AttributeRequest* entry = FindTextRequest(request);
    if (entry == nullptr || request == kStatementSeparatorRequest) {
        RefuseAttributeRequest(lastError, request);
        return nullptr;
    }
    return IsUnstorableAttribute(lastError, text, request, *entry->text) ? nullptr : entry;
}

const AttributeRequest* WritableMappingRequest(CString& lastError, int request, const CString& text) {
    const AttributeRequest* entry = FindTextRequest(request);
    if (entry == nullptr || entry->mapping == nullptr) {
        RefuseAttributeRequest(lastError, request);
        return nullptr;
    }
    return IsUnstorableAttribute(lastError, text, request, *entry->mapping) ? nullptr : entry;
}

CString TableAttributeRowSql(const AttributeRequest& entry, int objectKey, const CString& columns) {
    CString sql;
    sql.Format("SELECT %s FROM %svx_table_attributes WHERE ta_obj_key = %d AND ta_type = '%c'%s", columns.GetString(),
               MetaSchema.GetString(), RowKeyOf(entry, objectKey), entry.rowType, MetaTerminator.GetString());
    return sql;
}

bool ReadTableAttributeRow(MetaStatement& statement, const AttributeRequest& entry, int objectKey, CString& text,
                           bool& found) {
    return ReadJoinedColumns(statement, TableAttributeRowSql(entry, objectKey, Joined(entry.Columns(), ", ")),
                             *entry.text, "Attempt to find Table Attributes has failed!\n",
                             "Attempt to read Table Attributes has failed!\n",
                             RequestTextName(entry.number, "object", objectKey), text, found);
}

// Whether the request's row is there, for a writer, which replaces its text
// whatever it holds (a text stored too long by another program included).
bool FindTableAttributeRow(MetaStatement& statement, const AttributeRequest& entry, int objectKey, bool& found) {
    IntColumn one;
    statement.Bind(1, one);
    const FetchResult fetched =
        ReadFirstRow(statement, TableAttributeRowSql(entry, objectKey, "1"), "Attempt to find Table Attributes has failed!\n",
                     "Attempt to read Table Attributes has failed!\n", kAttributeCheck);
    found = fetched == FetchResult::Row;
    return fetched != FetchResult::Failed;
}

// Updates the request's row when found, else inserts it where the request allows.
bool StoreTableAttributeRow(MetaStatement& statement, const AttributeRequest& entry, int objectKey,
                            const CString& text, bool found) {
    const int columnCount = static_cast<int>(entry.Columns().size());
    const std::vector<CString> pieces = TextPieces(*entry.text, text);
    const int rowKey = RowKeyOf(entry, objectKey);
    CString sql;
    if (found) {
        sql.Format("UPDATE %svx_table_attributes SET ", MetaSchema.GetString());
        for (int i = 0; i < columnCount; ++i) {
            sql.AppendFormat("%s%s = ? ", i == 0 ? "" : ", ", entry.Columns()[static_cast<size_t>(i)]);
        }
        sql.AppendFormat("WHERE ta_obj_key = %d AND ta_type = '%c'", rowKey, entry.rowType);
    } else if (!entry.insertable) {
        statement.Meta().lastError.Format(
            "The Table Attributes row that Attribute request Type(%d) extends does not exist.", entry.number);
        return false;
    } else if (entry.number == 16 && text.IsEmpty()) {
        return true;
    } else {
        const bool teradata = entry.number == 17 && MetaDatabaseType == DbTeradata;
        sql.Format("INSERT INTO %svx_table_attributes (ta_obj_key, ta_type, %s%s%s) VALUES (%d, '%c'",
                   MetaSchema.GetString(), Joined(entry.Columns(), ", ").GetString(), teradata ? ", ta_ind_6" : "",
                   entry.number == 17 ? ", ta_ind_7" : "", rowKey, entry.rowType);
        for (size_t i = 0; i < pieces.size(); ++i) {
            sql += ", ?";
        }
        sql.AppendFormat("%s%s)", teradata ? ", 'N'" : "", entry.number == 17 ? ", 'Y'" : "");
    }
    sql += MetaTerminator;
    statement.BindTexts(pieces);
    return statement.Execute(sql, "Attempt to set Table Attributes has failed!\n", kAttributeCheck);
}

}  // namespace

bool CVxlMetaCom::GetTableAttribute(int objectKey, int request, CString& text, int& found) {
    text.Empty();
    found = 0;
    const AttributeRequest* entry = FindTextRequest(request);
    if (entry == nullptr) {
        return RefuseAttributeRequest(lastError, request);
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    bool rowFound = false;
    if (!ReadTableAttributeRow(statement, *entry, objectKey, text, rowFound)) {
        return false;
    }
    found = rowFound ? 1 : 0;
    return true;
}

bool CVxlMetaCom::SetTableAttribute(int objectKey, int request, const CString& text) {
    const AttributeRequest* entry = WritableTextRequest(lastError, request, text);
    if (entry == nullptr) {
        return false;
    }
    // Looked for and written under the lock on the object's row, as every writer of
    // the object's attribute rows takes it: a second first writer waits, then finds
    // the row the first stored and updates it instead of adding a copy.
    return RunInTransaction(*this, "Attempt to set Table Attributes has failed!\n", [&](MetaStatement& statement) {
        bool objectFound = false;
        return LockRow(statement, "vx_obj_object", "oo_obj_key", objectKey, objectFound,
                       "Attempt to set Table Attributes has failed!\n") &&
               WriteTableAttribute(statement, objectKey, request, text);
    });
}

bool CVxlMetaCom::WriteTableAttribute(MetaStatement& statement, int objectKey, int request, const CString& text) {
    const AttributeRequest* entry = WritableTextRequest(lastError, request, text);
    if (entry == nullptr) {
        return false;
    }
    // The row is looked for on the writer's own statement, so that a row written
    // earlier in the same transaction counts.
    bool found = false;
    if (!FindTableAttributeRow(statement, *entry, objectKey, found)) {
        return false;
    }
    statement.Reset();
    return StoreTableAttributeRow(statement, *entry, objectKey, text, found);
}

bool CVxlMetaCom::GetSourceMappingAttribute(int sourceMappingKey, int request, CString& text) {
    text.Empty();
    const AttributeRequest* entry = FindTextRequest(request);
    if (entry == nullptr || entry->mapping == nullptr) {
        return RefuseAttributeRequest(lastError, request);
    }
    const CString keyPrefix = CString(entry->mappingTable) == "xat" ? "smx" : "sma";
    CString sql;
    sql.Format("SELECT %s FROM %svx_source_mapping_%s WHERE %s_source_mapping_key = %d%s",
               Joined(ColumnsOf(*entry->mapping), ", ").GetString(), MetaSchema.GetString(), entry->mappingTable,
               keyPrefix.GetString(), sourceMappingKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    bool found = false;
    return ReadJoinedColumns(statement, sql, *entry->mapping,
                             "Attempt to find Table Attributes for Source Mapping has failed!\n",
                             "Attempt to read Table Attributes for Source Mapping has failed!\n",
                             RequestTextName(request, "source mapping", sourceMappingKey), text, found);
}

bool CVxlMetaCom::SetSourceMappingAttribute(int sourceMappingKey, int request, const CString& text) {
    if (WritableMappingRequest(lastError, request, text) == nullptr) {
        return false;
    }
    MetaStatement statement(*this);
    return statement.Acquired() && WriteSourceMappingAttribute(statement, sourceMappingKey, request, text);
}

bool CVxlMetaCom::WriteSourceMappingAttribute(MetaStatement& statement, int sourceMappingKey, int request,
                                              const CString& text) {
    const AttributeRequest* entry = WritableMappingRequest(lastError, request, text);
    if (entry == nullptr) {
        return false;
    }
    const std::vector<CString> pieces = TextPieces(*entry->mapping, text);
    const std::span<const char* const> columns = ColumnsOf(*entry->mapping);
    const char* table = entry->mappingTable;
    const char* keyPrefix = CString(table) == "xat" ? "smx" : "sma";
    const char* schema = MetaSchema.GetString();
    CString update = "UPDATE SET ";
    CString insertColumns;
    CString insertValues;
    for (size_t i = 0; i < pieces.size(); ++i) {
        update.AppendFormat("%s%s = ?", i == 0 ? "" : ",", columns[i]);
        insertColumns.AppendFormat(", %s", columns[i]);
        insertValues += ", ?";
    }
    // The pieces are bound twice: for the update, then for the insert.
    std::vector<CString> values = pieces;
    values.insert(values.end(), pieces.begin(), pieces.end());
    CString sql;
    sql.Format("MERGE INTO %svx_source_mapping_%s tgt "
               "USING (SELECT * FROM %svx_source_mapping_tab LEFT JOIN %svx_source_mapping_%s "
               "ON smt_source_mapping_key = %s_source_mapping_key WHERE smt_source_mapping_key = %d) src "
               "ON (tgt.%s_source_mapping_key = smt_source_mapping_key AND src.%s_source_mapping_key IS NOT NULL) "
               "WHEN MATCHED THEN %s "
               "WHEN NOT MATCHED THEN INSERT (%s_source_mapping_key%s) VALUES (smt_source_mapping_key%s)%s",
               schema, table, schema, schema, table, keyPrefix, sourceMappingKey, keyPrefix, keyPrefix,
               update.GetString(), keyPrefix, insertColumns.GetString(), insertValues.GetString(),
               MetaTerminator.GetString());
    statement.BindTexts(values);
    return statement.Execute(sql, "Attempt to set Table Attributes for Source Mapping has failed!\n",
                             kAttributeCheck);
}

bool CVxlMetaCom::GetTableAttributeValue(int objectKey, int request, int& value) {
    value = 0;
    if (request != kProcedureKeyRequest) {
        return RefuseAttributeRequest(lastError, request);
    }
    CString sql;
    sql.Format("SELECT ta_val_1 FROM %svx_table_attributes WHERE ta_type = 'E' AND ta_obj_key = %d%s",
               MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn column;
    statement.Bind(1, column);
    const FetchResult fetched =
        ReadFirstRow(statement, sql, "Attempt to find Table Attributes has failed!\n",
                     "Attempt to read Table Attributes for Source Mapping has failed!\n", kAttributeCheck);
    if (fetched == FetchResult::Failed) {
        return false;
    }
    if (fetched == FetchResult::Row) {
        value = column.Value();
    }
    return true;
}

bool CVxlMetaCom::SetTableAttributeValue(int objectKey, int request, int value) {
    if (request != kProcedureKeyRequest) {
        return RefuseAttributeRequest(lastError, request);
    }
    const char* schema = MetaSchema.GetString();
    CString sql;
    sql.Format("MERGE INTO %svx_table_attributes tgt "
               "USING (SELECT oo_obj_key, ta_obj_key, 'E' ta_type FROM %svx_obj_object "
               "LEFT JOIN %svx_table_attributes ON oo_obj_key = ta_obj_key AND 'E' = ta_type "
               "WHERE oo_obj_key = %d ) src "
               "ON (tgt.ta_obj_key = oo_obj_key AND src.ta_obj_key IS NOT NULL AND tgt.ta_type = src.ta_type) "
               "WHEN MATCHED THEN UPDATE SET ta_val_1 = %d "
               "WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_val_1) VALUES (oo_obj_key, src.ta_type, %d)%s",
               schema, schema, schema, objectKey, value, value, MetaTerminator.GetString());
    MetaStatement statement(*this);
    return statement.Acquired() &&
           statement.Execute(sql, "Attempt to set Table Attributes has failed!\n", kAttributeCheck);
}

CString CVxlMetaCom::GetStatementSeparator() {
    CString separator;
    int found = 0;
    GetTableAttribute(0, kStatementSeparatorRequest, separator, found);
    return separator.IsEmpty() ? DefaultStatementSeparator : separator;
}
