// CVxlTemplateCom: reading template records and code, and finding templates.
#include <optional>

#include "MetaDiagnostics.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "CodeSaveStatements.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "TemplateEngine/TemplateKinds.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"

namespace Orlevant {

namespace {

// The letters and language name of a template's row, which say what kind of
// template it is and whether it may be changed.
struct TemplateRowCodes {
    CString type, access, languageName;
};

// The columns of one template's row.
struct TemplateRowColumns {
    StoredTextColumn name{StoredText::TemplateName};
    // A letter stored longer than its field is no kind or access this reader knows:
    // read as its first letter, "RW" would be a read-only template.
    StoredTextColumn type{StoredText::TemplateType};
    StoredTextColumn author{StoredText::TemplateAuthor};
    StoredTextColumn purpose{StoredText::TemplatePurpose};
    TextColumn created{ColumnWidth::Name + 1};
    TextColumn updated{ColumnWidth::Name + 1};
    IntColumn userKey;
    StoredTextColumn status{StoredText::TemplateStatus};
    IntColumn languageKey;
    StoredTextColumn access{StoredText::TemplateAccess};
    IntColumn databaseType;
    StoredTextColumn languageName{StoredText::ScriptLanguageName};

    void BindTo(MetaStatement& statement) {
        name.BindTo(statement, 1);
        type.BindTo(statement, 2);
        author.BindTo(statement, 3);
        purpose.BindTo(statement, 4);
        statement.Bind(5, created);
        statement.Bind(6, updated);
        statement.Bind(7, userKey);
        status.BindTo(statement, 8);
        statement.Bind(9, languageKey);
        access.BindTo(statement, 10);
        statement.Bind(11, databaseType);
        languageName.BindTo(statement, 12);
    }
    // Reads the row's texts into record, or gives why the row cannot be used as
    // read: a text longer than its buffer, which the next save would write back
    // cut. Bytes that are no UTF-8 are the template engine's to refuse, as it
    // converts them.
    CString ReadTexts(int key, structVxlTemplate& record, TemplateRowCodes& codes) const {
        CString owner;
        owner.Format(" of template %d", key);
        const CString refusal = ReadStoredTexts({{name, record.name, "Name" + owner},
                                                 {type, codes.type, "Type" + owner},
                                                 {author, record.author, "Author" + owner},
                                                 {purpose, record.purpose, "Purpose" + owner},
                                                 {status, record.status, "Status" + owner},
                                                 {access, codes.access, "Access flag" + owner},
                                                 {languageName, codes.languageName, "Script language name" + owner}});
        if (!refusal.IsEmpty()) {
            return refusal;
        }
        return CutTextRefusal({{created, "Creation time"}, {updated, "Update time"}}, owner.Mid(4));
    }
};

// The stored database type; no value when it is outside -1 and 0..13.
std::optional<int> StoredDatabaseType(const IntColumn& column) {
    const int value = column.IsNull() ? -1 : column.Value();
    return CVxlTemplateCom::IsValidDatabaseType(value) ? std::optional<int>(value) : std::nullopt;
}

// Fills the record's other values from the last row read, whose texts ReadTexts
// took; false for an invalid template.
bool FillRecord(const TemplateRowColumns& row, const TemplateRowCodes& codes, int key, structVxlTemplate& record) {
    record.key = key;
    record.created = row.created.Value();
    record.updated = row.updated.Value();
    // A NULL user key means none, as 0 does; reading it as anything else would be
    // written back into the row by the next save.
    record.userKey = row.userKey.Value();
    record.readOnly = codes.access == "R";
    const std::optional<char> type = codes.type.IsEmpty() ? std::optional<char>('0') : codes.type[0];
    const TemplateTypeInfo decoded =
        ParseTemplateType(type, row.languageKey.Value(), row.languageKey.IsNull(), codes.languageName);
    record.scriptLanguage = decoded.scriptLanguage;
    record.templateType = decoded.letter.value_or(0);
    record.databaseType = -1;
    if (!(record.scriptLanguage == OperationType::None())) {
        const std::optional<int> databaseType = StoredDatabaseType(row.databaseType);
        record.databaseType = databaseType.value_or(-1);
        return databaseType.has_value();
    }
    return decoded.letter.has_value();
}

// Appends the readable templates of the keys that sql selects. A search that breaks
// off still appends the templates of the keys read before, and returns false with
// the failure's diagnostics.
bool AppendFoundTemplates(CVxlMetaCom* meta, const CString& sql, std::vector<TemplatePointer>& found,
                          const std::vector<CString>& values = {}) {
    std::vector<int> keys;
    bool read = false;
    {
        MetaStatement statement(*meta);
        if (!statement.Acquired()) {
            return false;
        }
        IntColumn key;
        statement.Bind(1, key);
        statement.BindTexts(values);
        read = ReadRows(statement, sql, "Attempt to find the template has failed!\n",
                        "Attempt to read template info has failed!\n", [&] {
                            if (!key.IsNull()) {
                                keys.push_back(key.Value());
                            }
                        });
    }
    const MetaDiagnostics failure(*meta);
    // Each record is read on a statement of its own once the list is complete, so
    // the search holds one slot at a time.
    for (const int key : keys) {
        if (TemplatePointer item = CVxlTemplateCom::CreateFromKey(meta, key)) {
            found.push_back(std::move(item));
        }
    }
    if (!read) {
        failure.RestoreInto(*meta);
    }
    return read;
}

// The database types as a decimal list; false when one is invalid.
bool DatabaseTypeList(const std::set<int>& databaseTypes, CString& list) {
    for (const int type : databaseTypes) {
        if (!CVxlTemplateCom::IsValidDatabaseType(type)) {
            return false;
        }
        list.AppendFormat("%s%d", list.IsEmpty() ? "" : ",", type);
    }
    return true;
}

}  // namespace

bool CVxlTemplateCom::ReadRecord(CVxlMetaCom* meta, int key, structVxlTemplate& record) {
    if (key < 1) {
        return false;
    }
    const char* schema = MetaSchema.GetString();
    CString sql;
    sql.Format("SELECT th_name, th_type, th_author, th_purpose, th_created, th_updated, th_user_key, th_status, "
               "th_script_language_key, ta_ind_1, ta_val_1, sl_name FROM %svx_tem_header "
               "LEFT JOIN %svx_table_attributes ON ta_obj_key = th_obj_key AND ta_type = 'F' "
               "LEFT JOIN %svx_script_language ON sl_key = th_script_language_key WHERE th_obj_key = %d%s",
               schema, schema, schema, key, MetaTerminator.GetString());
    MetaStatement statement(*meta);
    if (!statement.Acquired()) {
        return false;
    }
    TemplateRowColumns row;
    row.BindTo(statement);
    bool found = false;
    CString refusal;
    structVxlTemplate read = record;
    TemplateRowCodes codes;
    if (!ReadRows(statement, sql, "Attempt to find the template has failed!\n",
                  "Attempt to read template info has failed!\n", [&] {
                      found = true;
                      if (refusal.IsEmpty()) {
                          codes = {};
                          refusal = row.ReadTexts(key, read, codes);
                      }
                  })) {
        return false;
    }
    if (!found || ReportRefusal(*meta, refusal)) {
        return false;
    }
    record = read;
    return FillRecord(row, codes, key, record);
}

bool CVxlTemplateCom::LoadCode(CVxlMetaCom* meta, int key, CString& code) {
    if (key < 1) {
        return false;
    }
    CString sql;
    sql.Format("SELECT tl_line FROM %svx_tem_line WHERE tl_obj_key = %d ORDER BY tl_line_no ASC%s",
               MetaSchema.GetString(), key, MetaTerminator.GetString());
    MetaStatement statement(*meta);
    if (!statement.Acquired() ||
        !CheckStoredCodeLines(statement, *CodeLineTableOf(kTemplateCode), key,
                              "Attempt to find the template code has failed!\n")) {
        return false;
    }
    TextColumn line(StoredText::TemplateLine.width + 1);
    statement.Bind(1, line);
    // Lines read before a failed fetch are not the template's code: they never reach it.
    CString read;
    CString refusal;
    int lineNumber = 0;
    if (!ReadRows(statement, sql, "Attempt to find the template code has failed!\n",
                  "Attempt to read template code has failed!\n", [&] {
                      ++lineNumber;
                      if (refusal.IsEmpty()) {
                          CString what;
                          what.Format("Line %d of the code of template %d", lineNumber, key);
                          refusal = CutTextRefusal(line, what);
                      }
                      CString text = line.Value();
                      read += text.TrimRight() + "\n";
                  })) {
        return false;
    }
    if (ReportRefusal(*meta, refusal)) {
        return false;
    }
    code = read;
    return true;
}

TemplatePointer CVxlTemplateCom::CreateFromKey(CVxlMetaCom* meta, int key) {
    structVxlTemplate record;
    if (key < 1 || !ReadRecord(meta, key, record)) {
        return nullptr;
    }
    return std::make_unique<CVxlTemplateCom>(meta, record);
}

bool CVxlTemplateCom::FindByName(CVxlMetaCom* meta, const CString& pattern, const std::set<int>& databaseTypes,
                                 std::vector<TemplatePointer>& found) {
    CString list;
    if (!found.empty() || !DatabaseTypeList(databaseTypes, list)) {
        return false;
    }
    const char* schema = MetaSchema.GetString();
    CString sql;
    sql.Format("SELECT th_obj_key FROM %svx_tem_header INNER JOIN %svx_table_attributes "
               "ON ta_obj_key = th_obj_key AND ta_type = 'F'",
               schema, schema);
    if (!list.IsEmpty()) {
        sql.AppendFormat(" AND ta_val_1 IN (%s)", list.GetString());
    }
    // The pattern is a bound value: a backslash in it is a LIKE escape at most, never SQL.
    sql.AppendFormat(" WHERE th_name LIKE ? ORDER BY th_name%s", MetaTerminator.GetString());
    return AppendFoundTemplates(meta, sql, found, {pattern});
}

bool CVxlTemplateCom::FindByScriptLanguages(CVxlMetaCom* meta, const std::set<OperationType>& languages,
                                            const std::set<int>& databaseTypes,
                                            std::vector<TemplatePointer>& found) {
    CString list;
    if (!found.empty() || languages.contains(OperationType::None()) || !DatabaseTypeList(databaseTypes, list)) {
        return false;
    }
    if (languages.empty()) {
        return true;
    }
    CString conditions;
    for (const OperationType& language : languages) {
        conditions.AppendFormat("%sth_type = '%c' AND ", conditions.IsEmpty() ? "" : " OR ", language.code);
        if (language.IsUserDefined()) {
            conditions.AppendFormat("th_script_language_key = %d", language.key);
        } else {
            conditions += "COALESCE(th_script_language_key,0) = 0";
        }
    }
    const char* schema = MetaSchema.GetString();
    CString sql;
    sql.Format("SELECT th_obj_key FROM %svx_tem_header ", schema);
    if (!list.IsEmpty()) {
        sql.AppendFormat("INNER JOIN %svx_table_attributes ON ta_obj_key = th_obj_key AND ta_type = 'F' "
                         "AND ta_val_1 IN (%s)",
                         schema, list.GetString());
    }
    sql.AppendFormat(" WHERE (%s) ORDER BY th_name%s", conditions.GetString(), MetaTerminator.GetString());
    return AppendFoundTemplates(meta, sql, found);
}

}  // namespace Orlevant
