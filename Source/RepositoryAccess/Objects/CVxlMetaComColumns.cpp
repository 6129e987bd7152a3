// Reading the columns of an object or source mapping, and small column queries.
#include <cstdlib>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/SqlColumnTemplate.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

using Orlevant::ObjectType;

// Join kinds of a column.
constexpr int kNoJoin = 0;
constexpr int kPlainJoin = 1;
constexpr int kManualJoin = 2;
constexpr int kPreJoin = 3;

// The transform code without its "--" comments, which run to the end of their line.
CString WithoutLineComments(CString code) {
    for (int start; (start = code.Find("--")) >= 0;) {
        const int end = code.Find('\n', start);
        code.Delete(start, end < 0 ? code.GetLength() - start : end - start);
    }
    return code.Trim();
}

CString ColumnTextTrimmed(CString text) { return text.Trim(); }

CString ColumnTextUpperTrimmed(const CString& column) {
    CString text = ColumnTextTrimmed(column);
    return text.MakeUpper();
}

// Table and column names go into SQL as they are, so only names made of
// identifier characters (and dots between the parts of a table name) are taken.
bool IsSqlName(const CString& name) {
    if (name.IsEmpty()) {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const char ch = name.GetAt(i);
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '_' || ch == '$' || ch == '#' || ch == '.';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// The column table that holds a list's columns: a source mapping's columns are
// those of the object it belongs to, joined with its own column rows.
struct ColumnTable {
    int key;
    int type;
};

ColumnTable ColumnTableOf(const structVxlObject& object, const structVxlColumnList& list) {
    if (!IsObjectType(list.objType, ObjectType::SourceMapping)) {
        return {list.objKey, list.objType};
    }
    const bool hasParent = object.parentKey > 0 && object.parentType > 0;
    return {hasParent ? object.parentKey : object.objKey, hasParent ? object.parentType : object.objType};
}

// The column query in the columns' order; the vx_ZB columns of a source mapping come
// from its own column table.
CString ColumnInfoSql(const structVxlColumnList& list, const ColumnTable& table) {
    CString sql = "SELECT vx_ZA_col_key, vx_ZA_col_name, vx_ZA_data_type, vx_ZA_nulls_flag, vx_ZA_format, "
                  "vx_ZA_display_name,vx_ZA_case_flag, vx_ZA_compress_flag, vx_ZA_compress_value, "
                  "vx_ZA_default_value, vx_ZA_numeric_flag, vx_ZB_src_table, vx_ZB_src_column, vx_ZB_src_strategy, "
                  "vx_ZB_transform_type, vx_ZB_transform_code, vx_ZB_attributes ,vx_ZB_join_flag ,vx_ZA_key_type, "
                  "vx_ZB_pre_join_source, vx_ZA_additive_flag, vx_ZA_zero_key_value, vx_ZA_eul_flag, "
                  "vx_ZA_artificial_key_ind";
    for (int i = 1; i <= 16; ++i) {
        sql.AppendFormat(", vx_ZA_doc_%d", i);
    }
    sql += " FROM vx_ZAAA_col ";
    if (IsObjectType(list.objType, ObjectType::SourceMapping)) {
        sql.AppendFormat("LEFT JOIN %svx_source_mapping_col ON vx_ZA_col_key = smc_parent_col_key "
                         "AND smc_source_mapping_key = %d ",
                         MetaSchema.GetString(), list.objKey);
    }
    sql.AppendFormat("WHERE vx_ZA_obj_key = %d ORDER BY vx_ZA_order", table.key);
    sql = ReplaceMetaTablePlaceholderPair(sql, table.type, "COLUMN", list.objType, "COLUMN");
    ::MapColumnTemplate(sql, MetaDatabaseType, "COLUMN");
    return sql + MetaTerminator;
}

// Result columns 3 to 24 of the column query in order, with what each is in a
// refusal; column 2 is the column's name.
const DescribedStoredText kColumnTexts[] = {
    {StoredText::ColumnDataType, "data type"},
    {StoredText::ColumnNullsFlag, "nulls flag"},
    {StoredText::ColumnFormat, "format"},
    {StoredText::ColumnDisplayName, "display name"},
    {StoredText::ColumnCaseFlag, "case flag"},
    {StoredText::ColumnCompressFlag, "compress flag"},
    {StoredText::ColumnCompressValue, "compress value"},
    {StoredText::ColumnDefaultValue, "default value"},
    {StoredText::ColumnNumericFlag, "numeric flag"},
    {StoredText::ColumnSourceTable, "source table"},
    {StoredText::ColumnSourceColumn, "source column"},
    {StoredText::ColumnSourceStrategy, "source strategy"},
    {StoredText::ColumnTransformType, "transform type"},
    {StoredText::ColumnTransformCode, "transform code"},
    {StoredText::ColumnAttributes, "attribute text"},
    {StoredText::ColumnJoinFlag, "join flag"},
    {StoredText::ColumnKeyType, "key type"},
    {StoredText::ColumnPreJoinSource, "pre-join source"},
    {StoredText::ColumnAdditiveFlag, "additive flag"},
    {StoredText::ColumnZeroKeyValue, "zero key value"},
    {StoredText::ColumnEulFlag, "EUL flag"},
    {StoredText::ColumnArtificialKeyFlag, "artificial key flag"},
};

// The bound columns of one row of the column query: the key, the texts of result
// columns 2 to 24 and the documentation texts, each read whole or refused: a cut
// name, type or transform would generate another column as though it were this one.
class ColumnRowBuffers {
public:
    ColumnRowBuffers() {
        // The buffers are bound where they lie, so they never move.
        texts_.reserve(std::size(kColumnTexts) + 1);
        docs_.reserve(StoredText::ColumnDocumentationCount);
        texts_.emplace_back(StoredText::ColumnName);
        for (const DescribedStoredText& text : kColumnTexts) {
            texts_.emplace_back(text.field);
        }
        for (int number = 1; number <= StoredText::ColumnDocumentationCount; ++number) {
            docs_.emplace_back(StoredText::ColumnDocumentation(number));
        }
        values_.resize(texts_.size());
        docValues_.resize(docs_.size());
    }

    void BindTo(MetaStatement& statement) {
        statement.Bind(1, key_);
        for (size_t i = 0; i < texts_.size(); ++i) {
            texts_[i].BindTo(statement, static_cast<int>(i) + 2);
        }
        for (size_t i = 0; i < docs_.size(); ++i) {
            docs_[i].BindTo(statement, static_cast<int>(i + texts_.size()) + 2);
        }
    }

    // Reads the fetched row's texts; the refusal of the first stored longer than
    // its field, naming it, its column and the object of key objectKey, else empty.
    CString Read(int objectKey) {
        CString what;
        what.Format("A column name of object %d", objectKey);
        CString refusal = texts_[0].Read(values_[0], what);
        for (size_t i = 1; refusal.IsEmpty() && i < texts_.size(); ++i) {
            what.Format("The %s of column %s of object %d", kColumnTexts[i - 1].description, values_[0].GetString(),
                        objectKey);
            refusal = texts_[i].Read(values_[i], what);
        }
        for (size_t i = 0; refusal.IsEmpty() && i < docs_.size(); ++i) {
            what.Format("Documentation text %d of column %s of object %d", static_cast<int>(i) + 1,
                        values_[0].GetString(), objectKey);
            refusal = docs_[i].Read(docValues_[i], what);
        }
        return refusal;
    }

    int Key() const { return key_.Value(); }
    // The text of result column 2 to 24, as Read read it.
    const CString& Text(int column) const { return values_[static_cast<size_t>(column - 2)]; }
    const std::vector<CString>& Docs() const { return docValues_; }

private:
    IntColumn key_;
    std::vector<StoredTextColumn> texts_;
    std::vector<StoredTextColumn> docs_;
    std::vector<CString> values_;
    std::vector<CString> docValues_;
};

// A join flag set on a column makes it a manual join, a pre-join from a table other
// than ownName, or a plain join.
int JoinKindOf(const ColumnRowBuffers& row, const structVxlColumn& column, const CString& ownName) {
    if (row.Text(18) != "Y") {
        return kNoJoin;
    }
    if (column.attributes.Find("MANUAL_JOIN;") >= 0) {
        return kManualJoin;
    }
    return !column.preJoinSource.IsEmpty() && column.preJoinSource != ownName ? kPreJoin : kPlainJoin;
}

// The transform code without comments, else the source column where the column comes from.
CString SourceExpressionOf(const structVxlColumn& column) {
    const CString expression = WithoutLineComments(column.transformCode);
    if (!expression.IsEmpty()) {
        return expression;
    }
    if (column.joinKind == kPreJoin) {
        return column.preJoinSource + "." + column.srcColumn;
    }
    return column.srcTable.IsEmpty() ? column.srcColumn : column.srcTable + "." + column.srcColumn;
}

// One row of an object's own table ownName into a column of a list for dbType:
// the fields as read, trimmed and upper-cased where stored so, and those derived.
void StoreColumnRow(CVxlMetaCom& meta, const ColumnRowBuffers& row, const CString& ownName, int dbType,
                    structVxlColumn& column) {
    column.colKey = row.Key();
    column.colName = ColumnTextTrimmed(row.Text(2));
    column.dataType = ColumnTextTrimmed(row.Text(3));
    column.nullsFlag = ColumnTextUpperTrimmed(row.Text(4));
    column.format = ColumnTextTrimmed(row.Text(5));
    column.displayName = ColumnTextTrimmed(row.Text(6));
    column.caseFlag = ColumnTextUpperTrimmed(row.Text(7));
    column.caseText = structVxlColumn::CaseTextOf(column.caseFlag);
    column.compressFlag = row.Text(8) == "Y";
    column.compressValue = column.compressFlag ? ColumnTextTrimmed(row.Text(9)) : CString();
    column.defaultValue = ColumnTextTrimmed(row.Text(10));
    column.numericFlag = ColumnTextUpperTrimmed(row.Text(11));
    column.srcTable = ColumnTextTrimmed(row.Text(12));
    column.srcColumn = ColumnTextTrimmed(row.Text(13));
    column.srcStrategy = ColumnTextTrimmed(row.Text(14));
    column.transformType = ColumnTextTrimmed(row.Text(15));
    column.transformCode = ColumnTextTrimmed(row.Text(16));
    column.attributes = row.Text(17);
    column.keyType = row.Text(19);
    column.preJoinSource = row.Text(20);
    column.zeroKeyValue = ColumnTextTrimmed(row.Text(22));
    column.additiveFlag = row.Text(21) == "Y";
    column.eulFlag = row.Text(23) == "Y";
    column.artificialKeyFlag = row.Text(24) == "Y";
    column.partitionFlag = HasOptionFlag(column.attributes, "VxPartFlag~");
    column.clusterPosition = GetOptionInt(column.attributes, "VxClust~", 0);
    column.clusterSortPosition = GetOptionInt(column.attributes, "VxClustSort~", 0);
    column.skewPosition = GetOptionInt(column.attributes, "VxSkew~", 0);
    for (size_t i = 0; i < row.Docs().size(); ++i) {
        column.doc[i] = row.Docs()[i];
    }
    column.joinKind = JoinKindOf(row, column, ownName);
    column.joinKindAsRead = column.joinKind;
    column.sourceExpression = SourceExpressionOf(column);
    column.characterSet = dbType == DbTeradata ? meta.GetColumnCharacterSet(column.attributes) : CString();
}

// Every column from a table that one column joins by hand is joined by hand too;
// the join kind as read stays.
void MarkManualJoins(structVxlColumnList& list, int count, const std::vector<CString>& manualJoinTables) {
    for (const CString& table : manualJoinTables) {
        for (int i = 1; i <= count; ++i) {
            if (list.columns[i].srcTable == table) {
                list.columns[i].joinKind = kManualJoin;
            }
        }
    }
}

}  // namespace

bool CVxlMetaCom::GetColumnInfo(structVxlObject& object, structVxlColumnList& list) {
    list.loaded = false;
    list.count = 0;
    const ColumnTable table = ColumnTableOf(object, list);
    if (list.objKey == 0 || table.type < FirstNamedObjectType || table.type > LastNamedObjectType) {
        lastError = "Invalid Key or Object Type passed to GetColumn Info";
        return false;
    }
    const CString sql = ColumnInfoSql(list, table);
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    ColumnRowBuffers row;
    row.BindTo(statement);
    const CString ownName = object.parentName.IsEmpty() ? object.name : object.parentName;
    std::vector<CString> manualJoinTables;
    int count = 0;
    bool overflow = false;
    CString refusal;
    const auto storeRow = [&] {
        if (!refusal.IsEmpty()) {
            return;
        }
        if (count == structVxlColumnList::Capacity) {
            overflow = true;
            return;
        }
        refusal = row.Read(table.key);
        if (!refusal.IsEmpty()) {
            return;
        }
        structVxlColumn& column = list.columns[++count];
        StoreColumnRow(*this, row, ownName, list.dbType, column);
        if (column.joinKind == kManualJoin) {
            manualJoinTables.push_back(column.srcTable);
        }
    };
    if (!ReadRows(statement, sql, "Attempt to find meta columns has failed!\n",
                  "Attempt to read meta columns has failed!\n", storeRow) ||
        ReportRefusal(*this, refusal)) {
        return false;
    }
    if (overflow) {
        // The list holds 2048 columns; keeping a cut list would pass for the whole table.
        lastError.Format("The object (key - %d) has more than %d columns, more than a column list can hold.",
                         table.key, structVxlColumnList::Capacity);
        return false;
    }
    MarkManualJoins(list, count, manualJoinTables);
    list.count = count;
    list.loaded = true;
    return true;
}

CString CVxlMetaCom::GetColumnCharacterSet(CString attributes) {
    const int start = attributes.Find("CSET=");
    if (start < 0) {
        return CString();
    }
    const int length = std::atoi(attributes.Mid(start + 5, 4).GetString());
    if (length <= 0) {
        return CString();
    }
    CString value = attributes.Mid(start + 10, length);
    return value.Trim();
}

CString CVxlMetaCom::SetColumnCharacterSet(CString attributes, CString characterSet) {
    const CString current = GetColumnCharacterSet(attributes);
    CString token;
    if (!current.IsEmpty()) {
        token.Format("CSET=%04d;%s;", current.GetLength(), current.GetString());
        attributes.Replace(token, "");
    }
    if (!characterSet.IsEmpty()) {
        token.Format("CSET=%04d;%s;", characterSet.GetLength(), characterSet.GetString());
        attributes += token;
    }
    return attributes;
}

void CVxlMetaCom::SelectColumnValues(CString table, CString firstColumn, CString secondColumn,
                                     CString conditionColumn, std::vector<int>& numbers, std::vector<CString>& texts,
                                     CString conditionValue) {
    for (const CString* name : {&table, &firstColumn, &secondColumn, &conditionColumn}) {
        if (!IsSqlName(*name)) {
            lastError.Format("\"%s\" is not a table or column name.", name->GetString());
            return;
        }
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return;
    }
    CString sql;
    sql.Format("SELECT %s,%s FROM %s%s where %s = ?%s", firstColumn.GetString(), secondColumn.GetString(),
               MetaSchema.GetString(), table.GetString(), conditionColumn.GetString(), MetaTerminator.GetString());
    statement.BindTexts({conditionValue});
    IntColumn number;
    TextColumn value(ColumnWidth::SelectedValue + 1);
    statement.Bind(1, number);
    statement.Bind(2, value);
    // The table and column are the caller's, so no declaration holds their width:
    // a value longer than this reader takes is refused by the same rule, and the
    // rows read before it are taken back, lest a cut or partial list pass for all.
    const size_t numbersBefore = numbers.size();
    const size_t textsBefore = texts.size();
    const CString what = "A value of " + table + "." + secondColumn;
    CString refusal;
    ReadRows(
        statement, sql, "Attempt to find columns has failed!\n", "Attempt to read ui config has failed!\n",
        [&] {
            if (!refusal.IsEmpty()) {
                return;
            }
            if (!value.IsNull()) {
                refusal = CutTextRefusal(value, what);
                if (!refusal.IsEmpty()) {
                    return;
                }
            }
            if (!number.IsNull()) {
                numbers.push_back(number.Value());
            }
            if (!value.IsNull()) {
                texts.push_back(value.Value());
            }
        },
        MetaCheck{.appendDriverText = true, .ignoreNative100 = true});
    if (ReportRefusal(*this, refusal)) {
        numbers.resize(numbersBefore);
        texts.resize(textsBefore);
    }
}

bool CVxlMetaCom::GetFlaggedColumnNames(int objectType, int objectKey, CString& names) {
    CString sql;
    sql.Format("SELECT vx_ZA_col_name FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d ", objectKey);
    if (MetaDatabaseType == DbOracle) {
        sql += "AND NVL(LTRIM(RTRIM(vx_ZA_ind_1)),'N') <> 'N' ";
    } else {
        sql += "AND COALESCE(vx_ZA_ind_1,'N') <> 'N' ";
        sql += MetaDatabaseType == DbTeradata ? "AND COALESCE( TRIM ( BOTH FROM vx_ZA_ind_1),'N') <> '' "
                                              : "AND COALESCE( LTRIM ( RTRIM ( vx_ZA_ind_1)),'N') <> '' ";
    }
    sql += "ORDER BY vx_ZA_ind_1";
    sql = ReplaceMetaTablePlaceholders(sql, objectType, "COLUMN") + MetaTerminator;
    CString what;
    what.Format("A column name of object %d", objectKey);
    CString list;
    if (!ReadStoredNameList(*this, sql, StoredText::ColumnName, what, "Attempt to find Ind_1 columns has failed!\n",
                            "Attempt to read ind_1 columns has failed!\n", list)) {
        return false;
    }
    names = list;
    return true;
}
