// The generation spec and where clause of tables, views and source mappings, standard and custom.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "TransactionalWrite.h"
#include "ViewTextFrame.h"
#include "WrittenTexts.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/Utf8Text.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

using Orlevant::ObjectType;

constexpr int kMainLength = ColumnWidth::LongText;
// Its nine characters are the 9 taken off in kStoredLength below, so the two must change together.
const CString kExtendedMarker = "EXTENDED~";
// The main column and the two of the continuation, less the marker that announces it.
constexpr int kStoredLength = 3 * kMainLength - 9;

// Picks the TextKind and the view frame to use; the bool whereClause of the outer functions is
// turned into it.
enum class SteeringText { GenerationSpec, WhereClause };

// The comparison is exact and only at the start of the text: a marker further in is ordinary text,
// and a text shorter than the marker never matches.
bool StartsWithMarker(const CString& text) { return text.Left(kExtendedMarker.GetLength()) == kExtendedMarker; }

// What differs between the two texts: their columns, continuation requests and messages.
struct TextKind {
    const char* typeColumn;       // in the per-type table
    const char* customColumn;     // of the 'C' table-attributes row
    const char* mappingColumn;    // of vx_source_mapping_xat
    // Request number under which the rest of a long standard text is kept; for a source mapping it
    // goes to the mapping attribute methods, for other types to the table attribute methods.
    int continuation;
    int customContinuation;
    const char* findMessage;
    const char* readMessage;
    const char* updateMessage;
    const char* description;
    // These three are references, so the StoredText fields must outlive the static kinds. The
    // writer checks the length of a new text against the width of one of them.
    const StoredTextField& field;
    const StoredTextField& customField;
    const StoredTextField& viewField;
};

// Both kinds are filled by position, so the order of the fields in TextKind matters: two
// neighbouring texts swapped here would still compile and send a query to the wrong column or show
// the wrong message.
const TextKind& KindOf(SteeringText text) {
    static const TextKind spec{"vx_ZA_gen_spec", "ta_text_1", "smx_custom_gen_spec", RequestGenerationSpecExtension,
                               RequestCustomGenerationSpecExtension,
                               "Attempt to find GenSpec has failed!\n", "Attempt to read GenSpec has failed!\n",
                               "Attempt to Update Gen Spec has failed!\n", "generation spec",
                               StoredText::GenerationSpec, StoredText::CustomGenerationSpec,
                               StoredText::ViewGenerationSpec};
    static const TextKind where{"vx_ZA_where", "ta_text_4", "smx_custom_where", RequestWhereExtension,
                                RequestCustomWhereExtension,
                                "Attempt to find WhereClause has failed!\n",
                                "Attempt to read WhereClause has failed!\n",
                                "Attempt to Update Where Stmt has failed!\n", "where clause",
                                StoredText::WhereClause, StoredText::CustomWhereClause,
                                StoredText::ViewWhereClause};
    return text == SteeringText::GenerationSpec ? spec : where;
}

// The object types whose own table holds the texts; the where-clause writer also
// serves join indexes.
bool HasTypeColumn(int objectType, SteeringText text, bool writing) {
    // An object type number that matches no case falls to the default and counts as having no
    // column.
    switch (static_cast<ObjectType>(objectType)) {
        case ObjectType::KpiFactTable: case ObjectType::FactTable: case ObjectType::Dimension:
        case ObjectType::StageTable: case ObjectType::Aggregate: case ObjectType::DimensionView:
        case ObjectType::View: case ObjectType::DataStore: case ObjectType::Edw3Nf: case ObjectType::Hub:
        case ObjectType::Satellite: case ObjectType::Link: case ObjectType::Custom1: case ObjectType::Custom2:
        case ObjectType::SourceMapping:
            return true;
        // A join index can therefore have its standard where clause written, while a standard read
        // of it through ReadSteeringText gives an empty text without a query.
        case ObjectType::JoinIndex: return writing && text == SteeringText::WhereClause;
        default: return false;
    }
}

bool IsSourceMapping(int objectType) { return objectType == static_cast<int>(ObjectType::SourceMapping); }

const MetaCheck kExecuteCheck{.ignoreNative100 = true};
const MetaCheck kFetchCheck{};

// A custom text of a source mapping has its own table, so that case is tested before the general
// custom one. Only the standard query names its table and columns by placeholders, which are
// filled in from the object type at the end.
CString SelectSql(const TextKind& kind, int objectType, int key, bool custom) {
    CString sql;
    if (custom && IsSourceMapping(objectType)) {
        sql.Format("SELECT %s FROM %svx_source_mapping_xat WHERE smx_source_mapping_key = %d", kind.mappingColumn,
                   MetaSchema.GetString(), key);
    } else if (custom) {
        sql.Format("SELECT %s FROM %svx_table_attributes WHERE ta_obj_key = %d AND ta_type = 'C'",
                   kind.customColumn, MetaSchema.GetString(), key);
    } else {
        sql.Format("SELECT %s FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = %d", kind.typeColumn, key);
    }
    return ReplaceMetaTablePlaceholders(sql, objectType, "TABLE") + MetaTerminator;
}

// The statement that stores the main text, given as parameters: once for an
// update, twice for a merge (matched and not matched).
CString UpdateSql(const TextKind& kind, int objectType, int key, bool custom, int& parameters) {
    const char* schema = MetaSchema.GetString();
    CString sql;
    // Must agree with the number of question marks in the statement chosen below: a merge has one
    // in its update branch and one in its insert branch.
    parameters = custom ? 2 : 1;
    if (custom && IsSourceMapping(objectType)) {
        // The left join gives one source row for a mapping that exists, with a null
        // smx_source_mapping_key when it has no extension row yet. The IS NOT NULL test then fails
        // and the row is inserted. A key without a mapping gives no source row, so nothing changes
        // and the caller reports the missing row.
        sql.Format("MERGE INTO %svx_source_mapping_xat tgt USING (SELECT * FROM %svx_source_mapping_tab LEFT JOIN "
                   "%svx_source_mapping_xat ON smt_source_mapping_key = smx_source_mapping_key "
                   "WHERE smt_source_mapping_key = %d) src "
                   "ON (tgt.smx_source_mapping_key = smt_source_mapping_key AND src.smx_source_mapping_key IS NOT "
                   "NULL) WHEN MATCHED THEN UPDATE SET %s = ? WHEN NOT MATCHED THEN "
                   "INSERT (smx_source_mapping_key, %s) VALUES (smt_source_mapping_key, ?)",
                   schema, schema, schema, key, kind.mappingColumn, kind.mappingColumn);
    } else if (custom) {
        // Selecting the key from the object table keeps an attributes row from being made for an
        // object that does not exist. The 'C' belongs in the match condition, since rows of other
        // types under the same key must not be overwritten.
        sql.Format("MERGE INTO %svx_table_attributes tgt USING (SELECT oo_obj_key FROM %svx_obj_object "
                   "WHERE oo_obj_key = %d) src ON (tgt.ta_obj_key = src.oo_obj_key AND tgt.ta_type = 'C') "
                   "WHEN MATCHED THEN UPDATE SET %s = ? WHEN NOT MATCHED THEN "
                   " INSERT (ta_obj_key, ta_type, %s) VALUES (src.oo_obj_key, 'C', ?)",
                   schema, schema, key, kind.customColumn, kind.customColumn);
    } else {
        // Unlike the merges, this adds no row: an object absent from its table leaves the
        // statement with nothing changed.
        sql.Format("UPDATE vx_ZAAA_tab SET %s = ? WHERE vx_ZA_obj_key = %d ", kind.typeColumn, key);
    }
    return ReplaceMetaTablePlaceholders(sql, objectType, "TABLE") + MetaTerminator;
}

ViewText ViewTextOf(SteeringText which) {
    return which == SteeringText::GenerationSpec ? ViewText::GenerationSpec : ViewText::WhereClause;
}

bool IsView(int objectType) { return objectType == static_cast<int>(ObjectType::View); }

// The text as its main column and continuation hold it, a view's frame still in it.
bool ReadWholeSteeringText(CVxlMetaCom& meta, int objectType, int key, bool custom, SteeringText which,
                           CString& whole) {
    // Emptied first and set only at the end, so a caller that gets false is not left with a
    // partial text.
    whole.Empty();
    const TextKind& kind = KindOf(which);
    CString stored;
    {
        // The inner block ends this statement before the continuation is read through meta; stored
        // is declared outside it to keep the text.
        MetaStatement statement(meta);
        if (!statement.Acquired()) {
            return false;
        }
        TextColumn column(kMainLength + 1);
        statement.Bind(1, column);
        const FetchResult fetched = ReadFirstRow(statement, SelectSql(kind, objectType, key, custom),
                                                 kind.findMessage, kind.readMessage, kExecuteCheck, kFetchCheck);
        // Only a failed fetch stops the read; any other result goes on to the checks below.
        if (fetched == FetchResult::Failed) {
            return false;
        }
        CString what;
        what.Format("The %s of object %d", kind.description, key);
        // A main text cut by the buffer has to be refused here: with the continuation joined on,
        // the gap would lie in the middle and go unnoticed.
        if (ReportRefusal(meta, CutTextRefusal(column, what))) {
            return false;
        }
        stored = column.Value();
    }
    // Joined before a view's frame is looked for: the marker may sit in either part.
    if (!JoinSteeringContinuation(meta, objectType, key, custom, which == SteeringText::WhereClause, stored)) {
        return false;
    }
    whole = stored;
    return true;
}

// Gives a type without a column of its own an empty text and success, so callers can ask for any
// type. A custom text skips that test because it is not kept in the per-type table.
bool ReadSteeringText(CVxlMetaCom& meta, int objectType, int key, CString& text, bool custom, bool whereClause) {
    text.Empty();
    const SteeringText which = whereClause ? SteeringText::WhereClause : SteeringText::GenerationSpec;
    if (!custom && !HasTypeColumn(objectType, which, false)) {
        return true;
    }
    CString whole;
    if (!ReadWholeSteeringText(meta, objectType, key, custom, which, whole)) {
        return false;
    }
    // For a view, the frame and the user's definition after it are left out; callers see only the
    // generated part, which is also what WriteSteeringText expects to be given back.
    text = IsView(objectType) ? SplitViewText(whole, ViewTextOf(which)).generated : whole;
    return true;
}

// Refuses what can be judged from the text alone before a transaction is opened, then frames,
// splits and stores the text inside it. Each refusal leaves its reason in lastError.
bool WriteSteeringText(CVxlMetaCom& meta, int objectType, int key, const CString& text, bool custom, bool whereClause) {
    const SteeringText which = whereClause ? SteeringText::WhereClause : SteeringText::GenerationSpec;
    const TextKind& kind = KindOf(which);
    // Reading such a type succeeds with an empty text, but writing must fail, or the caller's text
    // would be lost without notice.
    if (!custom && !HasTypeColumn(objectType, which, true)) {
        meta.lastError.Format("Objects of type %d have no %s of their own; nothing was written.", objectType,
                         kind.description);
        return false;
    }
    // A custom text of a view is measured against the custom field, though it is framed below like
    // the standard one.
    const bool view = IsView(objectType) && !custom;
    const StoredTextField& field = custom ? kind.customField : view ? kind.viewField : kind.field;
    if (ReportRefusal(meta, UnwritableTextRefusal({{text, "The " + CString(kind.description)}}))) {
        return false;
    }
    // A letter such as é takes two bytes in UTF-8 but counts as one character here, so the byte
    // length would refuse texts that fit.
    const size_t textCharacters = Orlevant::Utf8CharacterCount(text.str());
    if (textCharacters > static_cast<size_t>(field.width)) {
        meta.lastError.Format("The %s of %zu characters is longer than the %d characters that can be stored; "
                              "nothing was written.",
                              kind.description, textCharacters, field.width);
        return false;
    }
    // The main text and its continuation are stored together or not at all.
    return RunInTransaction(meta, kind.updateMessage, [&](MetaStatement& statement) {
        CString whole = text;
        if (IsView(objectType)) {
            // The user's definition after the frame is not the writer's: it stays.
            CString current;
            // Without the current text the user's definition could not be put back, so a failed
            // read must end the write.
            if (!ReadWholeSteeringText(meta, objectType, key, custom, which, current)) {
                return false;
            }
            whole = FrameViewText(text, SplitViewText(current, ViewTextOf(which)), ViewTextOf(which));
        }
        // The columns hold characters, not bytes: a text is measured and cut in
        // characters, so no cut falls inside one.
        const size_t characters = Orlevant::Utf8CharacterCount(whole.str());
        // Measured again because the frame and the user's definition add to the length checked
        // earlier. The limit leaves room for the marker: at 3 * kMainLength - 9 characters, the
        // marked text fills the main column and leaves 2 * kMainLength for the continuation. The
        // message gives the length of the caller's text, not the framed one.
        if (characters > static_cast<size_t>(kStoredLength)) {
            meta.lastError.Format("The %s of %zu characters, with the marks and the view's definition it is stored "
                                  "with, is longer than the %d characters that can be stored; nothing was written.",
                                  kind.description, textCharacters, kStoredLength);
            return false;
        }
        CString main = whole;
        CString continuation;
        // A text that begins with the marker is marked too: its reader takes the first
        // marker away, never a part of the text.
        if (characters > static_cast<size_t>(kMainLength) || StartsWithMarker(whole)) {
            // A text of kMainLength + 1 characters becomes kMainLength + 10 with the marker: the
            // main column takes the marker and the first kMainLength - 9 characters, the
            // continuation the last 10. A short text "EXTENDED~a" is stored as
            // "EXTENDED~EXTENDED~a", and the reader gets "EXTENDED~a" back.
            const CString marked = kExtendedMarker + whole;
            // The limit is in characters but Left and Mid cut by bytes, so it is converted once
            // and used for both; the two parts then join again without gap or overlap.
            const int mainBytes =
                static_cast<int>(Orlevant::Utf8PrefixBytes(marked.str(), static_cast<size_t>(kMainLength)));
            main = marked.Left(mainBytes);
            continuation = marked.Mid(mainBytes);
        }
        int parameters = 0;
        const CString sql = UpdateSql(kind, objectType, key, custom, parameters);
        // Parameters count from 1. Both branches of a merge get the same text, as either may be
        // the one that runs.
        for (int parameter = 1; parameter <= parameters; ++parameter) {
            statement.BindText(parameter, main);
        }
        CString missing;
        missing.Format("Object %d has no row to hold its %s; nothing was written.", key, kind.description);
        // An update that runs without error but touches no row counts as a failure; otherwise a
        // continuation could be written for a text that was never stored.
        if (!statement.ExecuteChangingARow(sql, kind.updateMessage, missing, kExecuteCheck)) {
            return false;
        }
        // The same statement is used again for the continuation, which keeps both writes in one
        // transaction, so the main text's parameters must be cleared first.
        statement.Reset();
        // The call is made even when the text fits the main column; the continuation is then
        // empty.
        const int request = custom ? kind.customContinuation : kind.continuation;
        return IsSourceMapping(objectType) ? meta.WriteSourceMappingAttribute(statement, key, request, continuation)
                                           : meta.WriteTableAttribute(statement, key, request, continuation);
    });
}

}  // namespace

// Expects in stored the main column's text and replaces it with the whole one. A text without the
// marker is left as it is and costs no query; after a failed read stored still holds the main part
// with its marker, so it must not be used.
bool JoinSteeringContinuation(CVxlMetaCom& meta, int objectType, int key, bool custom, bool whereClause,
                              CString& stored) {
    if (!StartsWithMarker(stored)) {
        return true;
    }
    const TextKind& kind = KindOf(whereClause ? SteeringText::WhereClause : SteeringText::GenerationSpec);
    const int request = custom ? kind.customContinuation : kind.continuation;
    CString continuation;
    int found = 0;
    // Without its continuation the text would come back cut as though whole.
    const bool read = IsSourceMapping(objectType) ? meta.GetSourceMappingAttribute(key, request, continuation)
                                                  : meta.GetTableAttribute(key, request, continuation, found);
    if (!read) {
        return false;
    }
    // Takes off one marker only, so a text that itself begins with the marker comes back
    // unchanged.
    stored = stored.Mid(kExtendedMarker.GetLength()) + continuation;
    return true;
}

bool CVxlMetaCom::GetGenerationSpec(int objectType, int key, CString& spec, bool custom) {
    return ReadSteeringText(*this, objectType, key, spec, custom, false);
}

bool CVxlMetaCom::GetWhereClause(int objectType, int key, CString& whereClause, bool custom) {
    if (!ReadSteeringText(*this, objectType, key, whereClause, custom, true)) {
        return false;
    }
    const bool factTable = objectType == static_cast<int>(ObjectType::FactTable) ||
                           objectType == static_cast<int>(ObjectType::KpiFactTable);
    // The column wins when it holds anything; the search in the generation spec is only for fact
    // tables whose where clause was read as empty.
    if (!whereClause.IsEmpty() || !factTable) {
        return true;
    }
    // An older fact table keeps its where clause inside its generation spec.
    CString spec;
    // The standard spec is searched, whichever where clause was asked for. It comes back already
    // joined with its continuation, so an option lying past the main column is found too.
    if (!GetGenerationSpec(objectType, key, spec, false)) {
        return false;
    }
    // Without the option the result stays empty, which still counts as success.
    whereClause = GetOptionText(spec, "WhereClause~", "");
    return true;
}

bool CVxlMetaCom::UpdateGenerationSpec(int objectType, int key, CString spec, bool custom) {
    return WriteSteeringText(*this, objectType, key, spec, custom, false);
}

// Writes the where clause column alone and leaves the generation spec as it is. For a fact table,
// a clause stored empty therefore lets GetWhereClause fall back to the one in the spec.
bool CVxlMetaCom::UpdateWhereClause(int objectType, int key, CString whereClause, bool custom) {
    return WriteSteeringText(*this, objectType, key, whereClause, custom, true);
}
