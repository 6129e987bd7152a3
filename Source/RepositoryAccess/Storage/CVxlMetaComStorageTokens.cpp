// The storage token string of a table (Hive and tabular settings) and the Hive tokens of its columns.
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "WrittenTexts.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/VxlStorage.h"

namespace {

constexpr int kStorageTokensRequest = 16;

enum class TokenForm { Flag, Number, Text };

// The number tokens of the string; every other key written with "=" is a text.
bool IsNumberKey(const CString& key) { return key == "VxClustBuck~" || key == "VxTabularProcessingType~"; }

// The text tokens this reader knows by a fixed key; the numbered table-property keys
// count as known too.
bool IsKnownKey(const CString& key) {
    static const char* const kTextKeys[] = {
        "VxExtLocn~",  "VxSkewVal~",  "VxStoreForm~", "VxStoreClass~", "VxSCSerDeProp~", "VxFileForm~",
        "VxFFInClass~", "VxFFOutClass~", "VxRFDelim~",  "VxRFEsc~",      "VxRFNul~",       "VxRFLineDel~",
        "VxRFSerDeName~", "VxRFSerDeProp~", "VxRFRowProp~"};
    for (const char* known : kTextKeys) {
        if (key == known) {
            return true;
        }
    }
    return key.Left(4) == "VxTP";
}

// An optional minus sign and at least one decimal digit, nothing else.
bool IsDecimal(const CString& text) {
    const int start = text.Left(1) == "-" ? 1 : 0;
    return text.GetLength() > start && text.Mid(start).SpanIncluding("0123456789") == text.Mid(start);
}

// The tokens of a storage token string, read one after the other. A text value is
// skipped by its length, so a value that looks like a token is never taken for
// one. A key never holds ";" or "=". The token of an unknown key (one a later
// version writes) may be a number or a text: it is read as a number unless only
// the text reading lets the tokens after it run to the end of the string, so that
// neither reading swallows known tokens. The first token of a key counts; a string
// that is no chain of tokens is read up to its first malformed token.
class StorageTokens {
public:
    explicit StorageTokens(const CString& text) : text_(text) {
        for (const Reading& reading : ReadChain()) {
            tokens_.try_emplace(reading.key, Token{reading.form, reading.value});
        }
    }

    bool Flag(const char* key) const { return Find(key, TokenForm::Flag) != nullptr; }
    int Number(const char* key) const {
        const CString* value = Find(key, TokenForm::Number);
        return value == nullptr ? 0 : std::atoi(value->GetString());
    }
    CString Text(const CString& key) const {
        const CString* value = Find(key, TokenForm::Text);
        return value == nullptr ? CString() : *value;
    }

private:
    struct Token {
        TokenForm form;
        CString value;
    };

    // One way to read the token that starts at a position, and where it ends.
    struct Reading {
        CString key;
        TokenForm form;
        CString value;
        int end;
    };

    // The readings of the token at position, the number reading first; none when
    // no well-formed token starts there.
    std::vector<Reading> ReadingsAt(int position) const {
        const int length = text_.GetLength();
        const int keyEnd = text_.Find('~', position);
        if (keyEnd < 0 || keyEnd + 1 >= length) {
            return {};
        }
        const CString key = text_.Mid(position, keyEnd + 1 - position);
        if (key.FindOneOf(";=") >= 0) {
            return {};
        }
        const char marker = text_.GetAt(keyEnd + 1);
        if (marker == ';') {
            return {{key, TokenForm::Flag, CString(), keyEnd + 2}};
        }
        const int numberEnd = text_.Find(';', keyEnd + 2);
        if (marker != '=' || numberEnd < 0) {
            return {};
        }
        const CString number = text_.Mid(keyEnd + 2, numberEnd - keyEnd - 2);
        std::vector<Reading> readings;
        if (IsNumberKey(key) || (!IsKnownKey(key) && IsDecimal(number))) {
            readings.push_back({key, TokenForm::Number, number, numberEnd + 1});
        }
        if (!IsNumberKey(key)) {
            const int valueLength = std::atoi(number.GetString());
            const int valueEnd = numberEnd + 1 + valueLength;
            if (valueLength >= 0 && valueEnd < length && text_.GetAt(valueEnd) == ';') {
                readings.push_back({key, TokenForm::Text, text_.Mid(numberEnd + 1, valueLength), valueEnd + 1});
            }
        }
        return readings;
    }

    // The readings of a chain of tokens to the end of the string, searched depth
    // first; a position from which no chain runs is never tried twice. Without such
    // a chain, the tokens before the first malformed one on the path of first
    // readings.
    std::vector<Reading> ReadChain() const {
        const int length = text_.GetLength();
        std::vector<bool> dead(static_cast<std::size_t>(length) + 1, false);
        std::vector<std::vector<Reading>> untried{ReadingsAt(0)};
        std::vector<Reading> path;
        std::vector<Reading> beforeFirstStop;
        bool stopped = false;
        for (;;) {
            const int position = path.empty() ? 0 : path.back().end;
            if (position == length) {
                return path;
            }
            std::vector<Reading>& open = untried.back();
            while (!open.empty() && dead[static_cast<std::size_t>(open.front().end)]) {
                open.erase(open.begin());
            }
            if (!open.empty()) {
                path.push_back(open.front());
                open.erase(open.begin());
                untried.push_back(ReadingsAt(path.back().end));
                continue;
            }
            if (!stopped) {
                beforeFirstStop = path;
                stopped = true;
            }
            dead[static_cast<std::size_t>(position)] = true;
            untried.pop_back();
            if (path.empty()) {
                return beforeFirstStop;
            }
            path.pop_back();
        }
    }

    const CString* Find(const CString& key, TokenForm form) const {
        const auto found = tokens_.find(key);
        return found == tokens_.end() || found->second.form != form ? nullptr : &found->second.value;
    }

    CString text_;
    std::map<CString, Token> tokens_;
};

CString NumberedKey(const char* stem, unsigned int number) {
    CString key;
    key.Format("%s%u~", stem, number);
    return key;
}

// Upper-cased, trimmed names of a comma list with their 1-based positions among
// the distinct names.
std::map<CString, int> Positions(const CString& list) {
    std::map<CString, int> positions;
    int start = 0;
    for (;;) {
        const int comma = list.Find(',', start);
        CString name = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        name.Trim();
        name.MakeUpper();
        positions.try_emplace(name, static_cast<int>(positions.size()) + 1);
        if (comma < 0) {
            return positions;
        }
        start = comma + 1;
    }
}

int PositionOf(const std::map<CString, int>& positions, const CString& name) {
    const auto found = positions.find(name);
    return found == positions.end() ? 0 : found->second;
}

void AppendToList(CString& list, const CString& name) {
    if (!list.IsEmpty()) {
        list += ",";
    }
    list += name;
}

CString NumberToken(const char* key, int value) {
    CString token;
    token.Format("%s=%d;", key, value);
    return token;
}

}  // namespace

void CVxlMetaCom::GetHiveStorageProperties(int objectKey, structVxlHiveStorage& hive) {
    int found = 0;
    GetTableAttribute(objectKey, kStorageTokensRequest, hive.text, found);
    if (found == 0) {
        return;
    }
    const StorageTokens tokens(hive.text);
    hive.external = tokens.Flag("VxExternal~") ? 1 : 0;
    if (hive.external != 0) {
        hive.externalLocation = tokens.Text("VxExtLocn~");
    }
    hive.clustered = tokens.Flag("VxClust~") ? 1 : 0;
    if (hive.clustered != 0) {
        hive.buckets = tokens.Number("VxClustBuck~");
    }
    hive.skewed = tokens.Flag("VxSkew~") ? 1 : 0;
    if (hive.skewed != 0) {
        hive.skewValues = tokens.Text("VxSkewVal~");
        hive.skewDirection = tokens.Flag("VxSkewDir~") ? 1 : 0;
    }
    hive.native = tokens.Flag("VxNonNative~") ? 0 : 1;
    hive.storeClass = tokens.Text("VxStoreClass~");
    hive.storeClassSerDeProps = tokens.Text("VxSCSerDeProp~");
    hive.fileFormat = tokens.Text("VxFileForm~");
    hive.inputFormatClass = tokens.Text("VxFFInClass~");
    hive.outputFormatClass = tokens.Text("VxFFOutClass~");
    hive.fieldDelimiter = tokens.Text("VxRFDelim~");
    hive.escapeChar = tokens.Text("VxRFEsc~");
    hive.nullValue = tokens.Text("VxRFNul~");
    hive.lineDelimiter = tokens.Text("VxRFLineDel~");
    hive.serDeName = tokens.Text("VxRFSerDeName~");
    hive.serDeProps = tokens.Text("VxRFSerDeProp~");
    hive.rowFormatProps = tokens.Text("VxRFRowProp~");
    hive.storeFormat = tokens.Text("VxStoreForm~");
    hive.tabularHidden = tokens.Flag("VxTabularHidden~") ? 1 : 0;
    hive.tabularProcessingType = tokens.Number("VxTabularProcessingType~");
    hive.firstRowIsHeader = tokens.Flag("VxFirstRowIsHeader~") ? 1 : 0;
    for (unsigned int i = 1;; ++i) {
        const CString name = tokens.Text(NumberedKey("VxTPN", i));
        if (name.IsEmpty()) {
            break;
        }
        hive.tableProperties[name] = tokens.Text(NumberedKey("VxTPV", i));
    }
}

CString CVxlMetaCom::FormatHiveStorageTokens(const structVxlHiveStorage& hive) {
    CString text;
    unsigned int number = 0;
    for (const auto& [name, value] : hive.tableProperties) {
        // The reader stops at the first missing name, so a nameless property is
        // left out without using up a number.
        if (name.IsEmpty()) {
            continue;
        }
        ++number;
        AppendOptionText(text, NumberedKey("VxTPN", number), name, 0, 0, false);
        AppendOptionText(text, NumberedKey("VxTPV", number), value, 0, 0, false);
    }
    AppendOptionFlag(text, "VxNonNative~", hive.native == 0);
    if (hive.external != 0) {
        AppendOptionFlag(text, "VxExternal~", true);
        AppendOptionText(text, "VxExtLocn~", hive.externalLocation, 0, 0, false);
    }
    if (hive.clustered != 0) {
        AppendOptionFlag(text, "VxClust~", true);
        AppendOptionInt(text, "VxClustBuck~", hive.buckets);
    }
    if (hive.skewed != 0) {
        AppendOptionFlag(text, "VxSkew~", true);
        AppendOptionFlag(text, "VxSkewDir~", hive.skewDirection != 0);
        AppendOptionText(text, "VxSkewVal~", hive.skewValues, 0, 0, false);
    }
    const std::pair<const char*, const CString*> texts[] = {
        {"VxStoreClass~", &hive.storeClass},       {"VxSCSerDeProp~", &hive.storeClassSerDeProps},
        {"VxFileForm~", &hive.fileFormat},         {"VxFFInClass~", &hive.inputFormatClass},
        {"VxFFOutClass~", &hive.outputFormatClass}, {"VxRFDelim~", &hive.fieldDelimiter},
        {"VxRFEsc~", &hive.escapeChar},            {"VxRFNul~", &hive.nullValue},
        {"VxRFLineDel~", &hive.lineDelimiter},     {"VxRFSerDeName~", &hive.serDeName},
        {"VxRFSerDeProp~", &hive.serDeProps},      {"VxRFRowProp~", &hive.rowFormatProps},
        {"VxStoreForm~", &hive.storeFormat},
    };
    for (const auto& [key, value] : texts) {
        AppendOptionText(text, key, *value, 0, 0, false);
    }
    AppendOptionFlag(text, "VxTabularHidden~", hive.tabularHidden == 1);
    AppendOptionInt(text, "VxTabularProcessingType~", hive.tabularProcessingType);
    AppendOptionFlag(text, "VxFirstRowIsHeader~", hive.firstRowIsHeader == 1);
    return text;
}

bool CVxlMetaCom::SaveHiveStorageProperties(int objectKey, const structVxlHiveStorage& hive) {
    // A string longer than the attribute's 20000 characters is refused there, not cut.
    return SetTableAttribute(objectKey, kStorageTokensRequest, FormatHiveStorageTokens(hive));
}

bool CVxlMetaCom::SaveHiveStorageProperties(const structVxlStorage& storage) {
    return SaveHiveStorageProperties(storage.objKey, storage.hive);
}

bool CVxlMetaCom::GetHiveColumnStorage(structVxlStorage& storage) {
    if (storage.options.isPartitioned == 0 && storage.hive.clustered == 0 && storage.hive.skewed == 0) {
        return true;
    }
    structVxlObject object;
    object.objKey = storage.objKey;
    ObjectLookupResult result;
    if (GetObject(result, object, structVxlObjectLookup{0, false, true, false}) != ObjectLookupResult::Found) {
        return false;
    }
    const auto list = MakeColumnList();
    list->objKey = storage.objKey;
    list->objType = storage.objType;
    if (!GetColumnInfo(object, *list)) {
        return false;
    }
    std::multimap<int, CString> clustered, sorted, skewed;
    for (int i = 1; i <= list->count; ++i) {
        const structVxlColumn& column = list->columns[i];
        if (column.partitionFlag) {
            AppendToList(storage.hivePartitionColumns, column.colName);
        }
        if (column.clusterPosition != 0) {
            clustered.emplace(column.clusterPosition, column.colName);
        }
        if (column.clusterSortPosition != 0) {
            sorted.emplace(column.clusterSortPosition, column.colName);
        }
        if (column.skewPosition != 0) {
            skewed.emplace(column.skewPosition, column.colName);
        }
    }
    for (const auto& [position, name] : clustered) {
        AppendToList(storage.hiveClusterColumns, name);
    }
    for (const auto& [position, name] : sorted) {
        AppendToList(storage.hiveSortColumns, name);
    }
    for (const auto& [position, name] : skewed) {
        AppendToList(storage.hiveSkewColumns, name);
    }
    return true;
}

bool CVxlMetaCom::UpdateHiveColumnAttributes(const structVxlStorage& storage, const structVxlColumnList& columns) {
    // The columns are written one by one: a text the statement would end at its NUL
    // is refused before the first of them.
    for (int i = 1; i <= columns.count; ++i) {
        CString field;
        field.Format("The attribute text of column %s", columns.columns[i].colName.GetString());
        if (ReportRefusal(*this, UnwritableTextRefusal({{columns.columns[i].attributes, field}}))) {
            return false;
        }
    }
    const std::map<CString, int> partitions =
        storage.options.isPartitioned != 0 ? Positions(storage.hivePartitionColumns) : std::map<CString, int>();
    const std::map<CString, int> clustered = Positions(storage.hiveClusterColumns);
    const std::map<CString, int> sorted = Positions(storage.hiveSortColumns);
    const std::map<CString, int> skewed = Positions(storage.hiveSkewColumns);
    // Each changed column's new text, all checked by the rule of the column's field
    // before the first is written: SQLite would keep a text past it that its reader
    // then refuses, and PostgreSQL fail after some columns were written.
    std::vector<std::pair<int, CString>> changed;
    for (int i = 1; i <= columns.count; ++i) {
        const structVxlColumn& column = columns.columns[i];
        CString name = column.colName;
        name.Trim();
        name.MakeUpper();
        const bool partition = partitions.count(name) != 0;
        const int cluster = PositionOf(clustered, name);
        const int sort = PositionOf(sorted, name);
        const int skew = PositionOf(skewed, name);
        if (partition == column.partitionFlag && cluster == column.clusterPosition &&
            sort == column.clusterSortPosition && skew == column.skewPosition) {
            continue;
        }
        CString attributes = column.attributes;
        if (column.partitionFlag) {
            attributes.Replace("VxPartFlag~;", "");
        }
        attributes.Replace(NumberToken("VxClust~", column.clusterPosition), "");
        attributes.Replace(NumberToken("VxClustSort~", column.clusterSortPosition), "");
        attributes.Replace(NumberToken("VxSkew~", column.skewPosition), "");
        AppendOptionFlag(attributes, "VxPartFlag~", partition);
        const std::pair<const char*, int> numbers[] = {{"VxClust~", cluster}, {"VxClustSort~", sort},
                                                       {"VxSkew~", skew}};
        for (const auto& [key, value] : numbers) {
            if (value > 0) {
                AppendOptionInt(attributes, key, value);
            }
        }
        if (ReportRefusal(*this, StoredTextRefusal(StoredText::ColumnAttributes, attributes,
                                                   "The attribute text of column " + column.colName))) {
            return false;
        }
        changed.emplace_back(column.colKey, attributes);
    }
    for (const auto& [columnKey, attributes] : changed) {
        // The attribute text is data: a bound value, so it can only ever be stored.
        CString sql;
        sql.Format("UPDATE vx_ZAAA_col SET vx_ZA_attributes = ? WHERE vx_ZA_obj_key = %d AND   vx_ZA_col_key = %d ",
                   columns.objKey, columnKey);
        sql = ReplaceMetaTablePlaceholders(sql, columns.objType, "COLUMN") + MetaTerminator;
        MetaStatement statement(*this);
        if (statement.Acquired()) {
            statement.BindTexts({attributes});
        }
        if (!statement.Acquired() || !statement.Execute(sql, "Attempt to update hive detail for column has failed!\n",
                                                         MetaCheck{.ignoreNative100 = true})) {
            return false;
        }
    }
    return true;
}

void CVxlMetaCom::SetHiveStorageDefaults(structVxlHiveStorage& hive) {
    hive.storeFormat = "TEXTFILE";
    hive.fileFormat = "Delimited";
    hive.fieldDelimiter = "\\001";
    hive.escapeChar.Empty();
    hive.nullValue = "\\\\N";
    hive.lineDelimiter = "\\n";
}
