// Reading the columns of an object or source mapping, and small column queries.
#include <cstdlib>
#include <vector>

#include "MetaRowLoop.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/SqlColumnTemplate.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

// Reads an object's columns into a fixed list and answers smaller column queries, each through a
// MetaStatement with bound buffers and a callback that copies the current row out of them.
// GetColumnInfo picks the table, builds one SQL text whose placeholders are replaced by object
// type, and settles the join kinds once all rows are in. The character set lives inside the
// attributes text as a length-prefixed token, which its getter and setter must format alike.
constexpr int kSourceMappingType = 69;

// The transform code without its "--" comments, which run to the end of their line.
CString WithoutLineComments(CString code) {
    for (int start; (start = code.Find("--")) >= 0;) {
        const int end = code.Find('\n', start);
        // The newline itself stays, so "a --x\nb" becomes "a \nb" and the two lines do not run
        // together. A comment without a newline after it is cut to the end of the text.
        code.Delete(start, end < 0 ? code.GetLength() - start : end - start);
    }
    return code.Trim();
}

CString Trimmed(const TextColumn& column) {
    CString text = column.Value();
    return text.TrimRight();
}

CString UpperTrimmed(const TextColumn& column) {
    CString text = Trimmed(column);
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
        // Quotes, blanks and semicolons all fail this test, so a name cannot end its place in the
        // statement and start something else.
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '_' || ch == '$' || ch == '#' || ch == '.';
        if (!plain) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills list.columns from index 1 in the table's column order. loaded and count are reset first
// and set only at the very end, so after a false return the list reads as empty even if some of
// its entries were already overwritten.
bool CVxlMetaCom::GetColumnInfo(structVxlObject& object, structVxlColumnList& list) {
    list.loaded = false;
    list.count = 0;
    int tableKey = list.objKey;
    int tableType = list.objType;
    // For a source mapping, list.objKey is the key of the mapping, not of a table. The columns
    // then come from the object's parent when it has one, otherwise from the object itself.
    if (list.objType == kSourceMappingType) {
        const bool hasParent = object.parentKey > 0 && object.parentType > 0;
        tableKey = hasParent ? object.parentKey : object.objKey;
        tableType = hasParent ? object.parentType : object.objType;
    }
    // The type tested is the table's: a source mapping's 69 was replaced above, so it passes when
    // its table's type is within 1 to 33.
    if (list.objKey == 0 || tableType < 1 || tableType > 33) {
        lastError = "Invalid Key or Object Type passed to GetColumn Info";
        return false;
    }
    CString sql = "SELECT vx_ZA_col_key, vx_ZA_col_name, vx_ZA_data_type, vx_ZA_nulls_flag, vx_ZA_format, "
                  "vx_ZA_display_name,vx_ZA_case_flag, vx_ZA_compress_flag, vx_ZA_compress_value, "
                  "vx_ZA_default_value, vx_ZA_numeric_flag, vx_ZB_src_table, vx_ZB_src_column, vx_ZB_src_strategy, "
                  "vx_ZB_transform_type, vx_ZB_transform_code, vx_ZB_attributes ,vx_ZB_join_flag ,vx_ZA_key_type, "
                  "vx_ZB_pre_join_source, vx_ZA_additive_flag, vx_ZA_zero_key_value, vx_ZA_eul_flag, "
                  "vx_ZA_artificial_key_ind";
    // These 16 follow the 24 columns above and so take the positions 25 to 40, where docs is bound
    // below.
    for (int i = 1; i <= 16; ++i) {
        sql.AppendFormat(", vx_ZA_doc_%d", i);
    }
    sql += " FROM vx_ZAAA_col ";
    // The mapping key is tested in the ON clause, not in WHERE, so a table column without a row in
    // this mapping is still listed, with null source fields.
    if (list.objType == kSourceMappingType) {
        sql.AppendFormat("LEFT JOIN %svx_source_mapping_col ON vx_ZA_col_key = smc_parent_col_key "
                         "AND smc_source_mapping_key = %d ",
                         MetaSchema.GetString(), list.objKey);
    }
    sql.AppendFormat("WHERE vx_ZA_obj_key = %d ORDER BY vx_ZA_order", tableKey);
    // Comes after the join and the WHERE clause are added, so that placeholders in those parts are
    // replaced too; the terminator follows last.
    sql = ReplaceMetaTablePlaceholderPair(sql, tableType, "COLUMN", list.objType, "COLUMN");
    MapColumnTemplate(sql, MetaDatabaseType, "COLUMN");
    sql += MetaTerminator;

    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn colKey;
    // Buffer sizes for the select positions 2 to 24 in order, each with room for a terminator: the
    // first, 65, is for the column name. A column added to the SELECT needs its size at the same
    // place here, and the docs must then be bound further on.
    const int textSizes[] = {65, 257, 2, 65, 257, 2, 2, 4001, 1025, 2, 1025, 1025, 4001, 2,
                             4001, 4001, 2, 2, 65, 2, 4001, 2, 2};
    std::vector<TextColumn> texts;
    for (const int size : textSizes) {
        texts.emplace_back(size);
    }
    std::vector<TextColumn> docs(16, TextColumn(4001));
    // Binding starts only when both vectors are complete, because growing one afterwards would
    // move the buffers the driver writes to.
    statement.Bind(1, colKey);
    for (size_t i = 0; i < texts.size(); ++i) {
        statement.Bind(static_cast<int>(i) + 2, texts[i]);
    }
    for (size_t i = 0; i < docs.size(); ++i) {
        statement.Bind(static_cast<int>(i) + 25, docs[i]);
    }
    // Takes the position in the SELECT, counted from 1: text(2) is texts[0], the column name, and
    // text(24) is texts[22].
    const auto text = [&texts](int column) -> const TextColumn& { return texts[static_cast<size_t>(column - 2)]; };

    const CString ownName = object.parentName.IsEmpty() ? object.name : object.parentName;
    std::vector<CString> manualJoinTables;
    int count = 0;
    bool overflow = false;
    const auto storeRow = [&] {
        if (count == structVxlColumnList::Capacity) {
            overflow = true;
            return;
        }
        // The count is raised before it is used, so the first row goes to columns[1], the last
        // possible one to columns[Capacity], and columns[0] is not written.
        structVxlColumn& column = list.columns[++count];
        column.colKey = colKey.Value();
        column.colName = Trimmed(text(2));
        column.dataType = Trimmed(text(3));
        column.nullsFlag = UpperTrimmed(text(4));
        column.format = Trimmed(text(5));
        column.displayName = Trimmed(text(6));
        column.caseFlag = UpperTrimmed(text(7));
        column.caseText = structVxlColumn::CaseTextOf(column.caseFlag);
        column.compressFlag = text(8).Value() == "Y";
        column.compressValue = column.compressFlag ? Trimmed(text(9)) : CString();
        column.defaultValue = Trimmed(text(10));
        column.numericFlag = UpperTrimmed(text(11));
        column.srcTable = Trimmed(text(12));
        column.srcColumn = Trimmed(text(13));
        column.srcStrategy = Trimmed(text(14));
        column.transformType = Trimmed(text(15));
        column.transformCode = Trimmed(text(16));
        column.attributes = text(17).Value();
        column.keyType = text(19).Value();
        column.preJoinSource = text(20).Value();
        column.zeroKeyValue = Trimmed(text(22));

        // 0 means no join, 1 a join, 2 a manual join and 3 a join through a source other than this
        // object. The manual mark is tested first, so it wins over a foreign preJoinSource.
        column.joinKind = 0;
        if (text(18).Value() == "Y") {
            column.joinKind = 1;
            if (column.attributes.Find("MANUAL_JOIN;") >= 0) {
                column.joinKind = 2;
                manualJoinTables.push_back(column.srcTable);
            } else if (!column.preJoinSource.IsEmpty() && column.preJoinSource != ownName) {
                column.joinKind = 3;
            }
        }
        // Keeps the kind this row gave by itself, because the pass after the read can still change
        // joinKind to 2.
        column.joinKindAsRead = column.joinKind;

        // Transform code wins over the source column. Code that is only a comment, such as "--
        // none", leaves nothing, so the expression falls back to preJoinSource.srcColumn for kind
        // 3, then to srcTable.srcColumn, then to the bare column name.
        column.sourceExpression = WithoutLineComments(column.transformCode);
        if (column.sourceExpression.IsEmpty()) {
            if (column.joinKind == 3) {
                column.sourceExpression = column.preJoinSource + "." + column.srcColumn;
            } else if (!column.srcTable.IsEmpty()) {
                column.sourceExpression = column.srcTable + "." + column.srcColumn;
            } else {
                column.sourceExpression = column.srcColumn;
            }
        }
        column.additiveFlag = text(21).Value() == "Y";
        column.eulFlag = text(23).Value() == "Y";
        column.artificialKeyFlag = text(24).Value() == "Y";
        column.characterSet = list.dbType == DbTeradata ? GetColumnCharacterSet(column.attributes) : CString();
        column.partitionFlag = HasOptionFlag(column.attributes, "VxPartFlag~");
        column.clusterPosition = GetOptionInt(column.attributes, "VxClust~", 0);
        column.clusterSortPosition = GetOptionInt(column.attributes, "VxClustSort~", 0);
        column.skewPosition = GetOptionInt(column.attributes, "VxSkew~", 0);
        for (size_t i = 0; i < docs.size(); ++i) {
            column.doc[i] = docs[i].Value();
        }
    };
    if (!ReadRows(statement, sql, "Attempt to find meta columns has failed!\n",
                  "Attempt to read meta columns has failed!\n", storeRow)) {
        return false;
    }
    if (overflow) {
        // The list holds 2048 columns; keeping a cut list would pass for the whole table.
        lastError.Format("The object (key - %d) has more than %d columns, more than a column list can hold.",
                         tableKey, structVxlColumnList::Capacity);
        return false;
    }
    // A manual join holds for the whole source table. If columns 1 and 3 come from the same table
    // and only 3 is marked, column 1 becomes kind 2 as well. This has to wait for the last row,
    // since a marked column can come after unmarked ones.
    for (const CString& table : manualJoinTables) {
        for (int i = 1; i <= count; ++i) {
            if (list.columns[i].srcTable == table) {
                list.columns[i].joinKind = 2;
            }
        }
    }
    list.count = count;
    list.loaded = true;
    return true;
}

// Reads a token such as "CSET=0005;LATIN;": the four digits after "CSET=" give the length 5, and
// the value starts 10 characters into the token, past the digits and their semicolon. A missing
// token or a length that is not positive gives an empty text.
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

// Takes the current token out and appends the new one, so "A;CSET=0005;LATIN;" set to "UNICODE"
// becomes "A;CSET=0007;UNICODE;". An empty characterSet only removes the token. The caller's text
// is unchanged; the result is returned.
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

// Appends to numbers and texts without clearing them. Nulls are skipped in each separately, so the
// two can differ in length and an index need not mean the same row in both.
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
    // The value stands in a quoted literal, so each quote is doubled: O'Neil is sent as 'O''Neil'.
    conditionValue.Replace("'", "''");
    CString sql;
    sql.Format("SELECT %s,%s FROM %s%s where %s = '%s'%s", firstColumn.GetString(), secondColumn.GetString(),
               MetaSchema.GetString(), table.GetString(), conditionColumn.GetString(), conditionValue.GetString(),
               MetaTerminator.GetString());
    IntColumn number;
    TextColumn value(64);
    statement.Bind(1, number);
    statement.Bind(2, value);
    ReadRows(
        statement, sql, "Attempt to find columns has failed!\n", "Attempt to read ui config has failed!\n",
        [&] {
            if (!number.IsNull()) {
                numbers.push_back(number.Value());
            }
            if (!value.IsNull()) {
                texts.push_back(value.Value());
            }
        },
        MetaCheck{.appendDriverText = true, .ignoreNative100 = true});
}

bool CVxlMetaCom::GetFlaggedColumnNames(int objectType, int objectKey, CString& names) {
    CString sql;
    sql.Format("SELECT vx_ZA_col_name FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d ", objectKey);
    // Oracle treats an empty string as null, so NVL after trimming turns a blank flag into 'N' and
    // one test excludes it; a comparison with '' would match no row there. Elsewhere a blank stays
    // an empty string and needs the second condition.
    if (MetaDatabaseType == DbOracle) {
        sql += "AND NVL(LTRIM(RTRIM(vx_ZA_ind_1)),'N') <> 'N' ";
    } else {
        sql += "AND COALESCE(vx_ZA_ind_1,'N') <> 'N' ";
        sql += MetaDatabaseType == DbTeradata ? "AND COALESCE( TRIM ( BOTH FROM vx_ZA_ind_1),'N') <> '' "
                                              : "AND COALESCE( LTRIM ( RTRIM ( vx_ZA_ind_1)),'N') <> '' ";
    }
    sql += "ORDER BY vx_ZA_ind_1";
    sql = ReplaceMetaTablePlaceholders(sql, objectType, "COLUMN") + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    TextColumn name(65);
    statement.Bind(1, name);
    CString list;
    if (!ReadRows(statement, sql, "Attempt to find Ind_1 columns has failed!\n",
                  "Attempt to read ind_1 columns has failed!\n",
                  [&] {
                      if (!name.Value().IsEmpty()) {
                          // Trimming the list after each name drops that name's trailing blanks
                          // before the next comma: "A  " and "B" give "A,B".
                          list += (list.IsEmpty() ? CString() : CString(",")) + name.Value();
                          list.TrimRight();
                      }
                  })) {
        return false;
    }
    // Assigned only after a complete read, so a failure leaves the caller's text as it was.
    names = list;
    return true;
}
