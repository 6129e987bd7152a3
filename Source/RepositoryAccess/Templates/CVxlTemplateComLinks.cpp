// CVxlTemplateCom: the links between templates and the objects that use them.
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "TemplateEngine/TemplateKinds.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RowLock.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "TransactionalWrite.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"

namespace Orlevant {

namespace {

constexpr int kLinkPairs = 12;
constexpr int kSourceMappingType = static_cast<int>(ObjectType::SourceMapping);
constexpr MetaCheck kLinkWriteCheck{.ignoreNative100 = true};

// Spelled out rather than made by MakeTemplateUsage, whose name table may not be
// built yet while constants of this file are.
constexpr TemplateUsage kUpdateProcedure{u'1', TemplateUsage::KindProcedureOrScript};
constexpr TemplateUsage kCustomProcedure{u'2', TemplateUsage::KindProcedureOrScript};

bool IsNoUsage(TemplateUsage usage) { return usage == TemplateUsage{}; }

// The twelve code and template-key pairs of an 'L' row, bound from firstColumn on.
struct LinkPairColumns {
    // A code stored longer than its letter would, cut, link the template under
    // another usage.
    std::vector<StoredTextColumn> codes = [] {
        std::vector<StoredTextColumn> columns;
        columns.reserve(kLinkPairs);
        for (int pair = 1; pair <= kLinkPairs; ++pair) {
            columns.emplace_back(*StoredText::TemplateLinkCode(pair));
        }
        return columns;
    }();
    IntColumn keys[kLinkPairs];

    void BindTo(MetaStatement& statement, int firstColumn) {
        for (int i = 0; i < kLinkPairs; ++i) {
            codes[static_cast<size_t>(i)].BindTo(statement, firstColumn + i);
            statement.Bind(firstColumn + kLinkPairs + i, keys[i]);
        }
    }
    // Calls onPair(usage, key) for each stored pair of the row of objectKey that is
    // a usage of the kind. The refusal of a code stored longer than its field, after
    // which no pair of the row is handed on; else empty.
    template <typename OnPair>
    CString ForEachPair(int objectKey, int kind, OnPair onPair) const {
        std::vector<std::pair<TemplateUsage, int>> pairs;
        for (int i = 0; i < kLinkPairs; ++i) {
            CString code, what;
            what.Format("The usage code of template link %d of object %d", i + 1, objectKey);
            if (CString refusal = codes[static_cast<size_t>(i)].Read(code, what); !refusal.IsEmpty()) {
                return refusal;
            }
            // A key of 0 names no template: such a pair is dropped, so the next
            // write of the object no longer carries it.
            if (code.IsEmpty() || keys[i].IsNull() || keys[i].Value() == 0) {
                continue;
            }
            const TemplateUsage usage = MakeTemplateUsageFromChar(code[0], kind);
            if (!IsNoUsage(usage)) {
                pairs.emplace_back(usage, keys[i].Value());
            }
        }
        for (const auto& [usage, key] : pairs) {
            onPair(usage, key);
        }
        return CString();
    }
};

CString PairColumnList() {
    CString columns;
    for (const char* name : {"ta_ind_", "ta_val_"}) {
        for (int i = 1; i <= kLinkPairs; ++i) {
            columns.AppendFormat(", %s%d", name, i);
        }
    }
    return columns;
}

// The source mapping's key for usage as text, "NULL" when links lack it.
CString MappingKeyText(const TemplateObjectLinks& links, TemplateUsage usage) {
    const auto found = links.find(usage);
    CString text = "NULL";
    if (found != links.end()) {
        text.Format("%d", found->second);
    }
    return text;
}

bool WriteMappingLinks(MetaStatement& statement, int objectKey, const TemplateObjectLinks& links) {
    const char* schema = MetaSchema.GetString();
    const CString update = MappingKeyText(links, kUpdateProcedure);
    const CString custom = MappingKeyText(links, kCustomProcedure);
    CString sql;
    sql.Format("MERGE INTO %svx_source_mapping_att tgt USING (SELECT * FROM %svx_source_mapping_tab LEFT JOIN "
               "%svx_source_mapping_att ON smt_source_mapping_key = sma_source_mapping_key "
               "WHERE smt_source_mapping_key = %d) src "
               "ON (tgt.sma_source_mapping_key = smt_source_mapping_key AND src.sma_source_mapping_key IS NOT NULL) "
               "WHEN MATCHED THEN UPDATE SET sma_update_template_key = %s, sma_custom_template_key = %s "
               "WHEN NOT MATCHED THEN INSERT (sma_source_mapping_key, sma_update_template_key, "
               "sma_custom_template_key) VALUES (smt_source_mapping_key, %s, %s)%s",
               schema, schema, schema, objectKey, update.GetString(), custom.GetString(), update.GetString(),
               custom.GetString(), MetaTerminator.GetString());
    return statement.Execute(sql, "Attempt to update template link record has failed!\n", kLinkWriteCheck);
}

bool WriteAttributeLinks(MetaStatement& statement, int objectKey, const TemplateObjectLinks& links) {
    const char* schema = MetaSchema.GetString();
    const char* terminator = MetaTerminator.GetString();
    CString sql;
    sql.Format("DELETE FROM %svx_table_attributes WHERE ta_type = 'L' AND ta_obj_key = %d%s", schema, objectKey,
               terminator);
    if (!statement.Execute(sql, "Attempt to delete template link record has failed!\n", kLinkWriteCheck)) {
        return false;
    }
    statement.Reset();
    if (links.empty()) {
        return true;
    }
    CString columns;
    CString values;
    std::vector<CString> codes;
    int pair = 0;
    for (const auto& [usage, templateKey] : links) {
        // The stored code is one character the reader turns back into the usage; a
        // usage it could not give back would be stored as another one.
        if (!TemplateUsageNames.contains(usage)) {
            CVxlMetaCom& meta = statement.Meta();
            meta.lastError.Format("Template usage %u of kind %u is not one an object can store; its template links "
                                  "were not written.",
                                  static_cast<unsigned>(usage.code), static_cast<unsigned>(usage.kind));
            meta.TraceMessage(meta.lastError);
            return false;
        }
        ++pair;
        columns.AppendFormat(", ta_ind_%d, ta_val_%d", pair, pair);
        values.AppendFormat(", ?, %d", templateKey);
        codes.push_back(CString(static_cast<char>(usage.code)));
    }
    sql.Format("INSERT INTO %svx_table_attributes (ta_obj_key, ta_type%s) VALUES (%d, 'L'%s)%s", schema,
               columns.GetString(), objectKey, values.GetString(), terminator);
    statement.BindTexts(codes);
    return statement.Execute(sql, "Attempt to insert template attributes record has failed!\n");
}

// A source mapping stores only its update and custom procedure templates.
bool HoldsOnlyMappingUsages(const TemplateObjectLinks& links) {
    for (const auto& entry : links) {
        if (!(entry.first == kUpdateProcedure) && !(entry.first == kCustomProcedure)) {
            return false;
        }
    }
    return true;
}

constexpr const char* kLinkWriteMessage = "Attempt to insert template attributes record has failed!\n";
constexpr const char* kLockMessage = "Attempt to lock the rows of a template link has failed!\n";

// The statement that reads an object's stored links as code and key pairs.
CString LinkReadStatement(int objectKey, int objectType) {
    const char* schema = MetaSchema.GetString();
    CString sql;
    if (objectType == kSourceMappingType) {
        // The source mapping's row read as if it were an 'L' row of its two usages.
        sql.Format("SELECT '1', '2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                   "CASE WHEN sma_update_template_key = 0 THEN NULL ELSE sma_update_template_key END, "
                   "CASE WHEN sma_custom_template_key = 0 THEN NULL ELSE sma_custom_template_key END, "
                   "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM %svx_source_mapping_att "
                   "WHERE sma_source_mapping_key = %d%s",
                   schema, objectKey, MetaTerminator.GetString());
    } else {
        sql.Format("SELECT %s FROM %svx_table_attributes WHERE ta_type = 'L' AND ta_obj_key = %d%s",
                   PairColumnList().Mid(2).GetString(), schema, objectKey, MetaTerminator.GetString());
    }
    return sql;
}

// Adds the object's stored links to links, read on statement (inside the caller's
// transaction, when it has one). An object of a kind without links has none.
bool ReadLinksOn(MetaStatement& statement, int objectKey, int objectType, TemplateObjectLinks& links) {
    const int kind = GetTemplateUsageKind(objectType);
    if (kind == TemplateUsage::KindNone) {
        return true;
    }
    LinkPairColumns pairs;
    pairs.BindTo(statement, 1);
    CString refusal;
    if (!ReadRows(statement, LinkReadStatement(objectKey, objectType),
                  "Attempt to find template link record has failed!\n",
                  "Attempt to read template link record has failed!\n", [&] {
                      if (refusal.IsEmpty()) {
                          refusal = pairs.ForEachPair(objectKey, kind, [&](TemplateUsage usage, int key) {
                              links.emplace(usage, key);
                          });
                      }
                  })) {
        return false;
    }
    if (ReportRefusal(statement.Meta(), refusal)) {
        return false;
    }
    statement.Reset();
    return true;
}

// Adds to links the objects whose stored links hold template key, read on statement.
bool ReadTemplateUsers(MetaStatement& statement, int key, TemplateLinkSet& links) {
    const char* schema = MetaSchema.GetString();
    CString sql;
    sql.Format("SELECT ta_obj_key, oo_type_key%s FROM %svx_table_attributes JOIN %svx_obj_object "
               "ON ta_obj_key = oo_obj_key WHERE ta_type = 'L' AND (",
               PairColumnList().GetString(), schema, schema);
    for (int i = 1; i < kLinkPairs; ++i) {
        sql.AppendFormat("ta_val_%d = %d OR ", i, key);
    }
    sql.AppendFormat("ta_val_%d = %d) UNION ALL SELECT sma_source_mapping_key, %d, '1', '2'", kLinkPairs, key,
                     kSourceMappingType);
    for (int i = 2; i < kLinkPairs; ++i) {
        sql += ", CAST(NULL AS CHAR(1))";
    }
    sql += ", sma_update_template_key, sma_custom_template_key";
    for (int i = 2; i < kLinkPairs; ++i) {
        sql += ", NULL";
    }
    sql.AppendFormat(" FROM %svx_source_mapping_att WHERE sma_update_template_key = %d OR "
                     "sma_custom_template_key = %d%s",
                     schema, key, key, MetaTerminator.GetString());
    IntColumn objectKey;
    IntColumn objectType;
    statement.Bind(1, objectKey);
    statement.Bind(2, objectType);
    LinkPairColumns pairs;
    pairs.BindTo(statement, 3);
    CString refusal;
    if (!ReadRows(statement, sql, "Attempt to find template link record has failed!\n",
                  "Attempt to read template link record has failed!\n", [&] {
                      if (objectKey.IsNull() || objectKey.Value() <= 0 || !refusal.IsEmpty()) {
                          return;
                      }
                      const int type = objectType.Value();
                      refusal = pairs.ForEachPair(objectKey.Value(), GetTemplateUsageKind(type),
                                                  [&](TemplateUsage usage, int linkedKey) {
                                                      if (linkedKey == key) {
                                                          links.insert({usage, type, objectKey.Value()});
                                                      }
                                                  });
                  })) {
        return false;
    }
    if (ReportRefusal(statement.Meta(), refusal)) {
        return false;
    }
    statement.Reset();
    return true;
}

bool WriteLinksOn(MetaStatement& statement, int objectKey, int objectType, const TemplateObjectLinks& links) {
    if (objectType == kSourceMappingType) {
        return WriteMappingLinks(statement, objectKey, links);
    }
    return WriteAttributeLinks(statement, objectKey, links);
}

// Locks the row of the object whose links are written: a second writer of them
// waits here and then reads what the first one stored. With mustExist, links of an
// object that is not in the repository are refused: no list of a template's users
// could ever see them.
bool LockLinkedObject(MetaStatement& statement, int objectKey, int objectType, bool mustExist) {
    const bool mapping = objectType == kSourceMappingType;
    bool found = false;
    if (!LockRow(statement, mapping ? "vx_source_mapping_tab" : "vx_obj_object",
                 mapping ? "smt_source_mapping_key" : "oo_obj_key", objectKey, found, kLockMessage)) {
        return false;
    }
    if (!found && mustExist) {
        CVxlMetaCom& meta = statement.Meta();
        meta.lastError.Format("Object %d is not in the repository; its template links were not written.", objectKey);
        meta.TraceMessage(meta.lastError);
        return false;
    }
    return true;
}

// Locks the header row of a template being linked, as a delete of the template
// does: the delete then waits for the link and finds the template in use, or the
// link waits for the delete and finds no template.
bool LockLinkedTemplate(MetaStatement& statement, int templateKey) {
    bool found = false;
    if (!LockRow(statement, "vx_tem_header", "th_obj_key", templateKey, found, kLockMessage)) {
        return false;
    }
    if (!found) {
        CVxlMetaCom& meta = statement.Meta();
        meta.lastError.Format("Template %d does not exist; it was not linked.", templateKey);
        meta.TraceMessage(meta.lastError);
    }
    return found;
}

// Replaces the object's stored links by links in one transaction that holds the
// object's row and, when one is given, the header of the template being linked.
bool StoreLinks(CVxlMetaCom& meta, int objectKey, int objectType, const TemplateObjectLinks& links,
                int linkedTemplate) {
    return RunInTransaction(meta, kLinkWriteMessage, [&](MetaStatement& statement) {
        return LockLinkedObject(statement, objectKey, objectType, true) &&
               (linkedTemplate <= 0 || LockLinkedTemplate(statement, linkedTemplate)) &&
               WriteLinksOn(statement, objectKey, objectType, links);
    });
}

// Applies change to the object's stored links, read under the lock on the object's
// row, and writes them when it altered them: a second writer of the links builds
// on what the first stored, whatever either read before. linkedTemplate, when above
// 0, is the template that change links, held as StoreLinks holds it. On success
// links receives what is stored.
bool ChangeStoredLinks(CVxlMetaCom& meta, int objectKey, int objectType, int linkedTemplate,
                       const std::function<void(TemplateObjectLinks&)>& change, TemplateObjectLinks& links) {
    TemplateObjectLinks stored;
    const bool written = RunInTransaction(meta, kLinkWriteMessage, [&](MetaStatement& statement) {
        if (!LockLinkedObject(statement, objectKey, objectType, true) ||
            !ReadLinksOn(statement, objectKey, objectType, stored)) {
            return false;
        }
        TemplateObjectLinks changed = stored;
        change(changed);
        if (changed == stored) {
            return true;
        }
        stored = std::move(changed);
        return (linkedTemplate <= 0 || LockLinkedTemplate(statement, linkedTemplate)) &&
               WriteLinksOn(statement, objectKey, objectType, stored);
    });
    if (written) {
        links = std::move(stored);
    }
    return written;
}

}  // namespace

TemplatePointer CVxlTemplateCom::FindLinkedTemplate(CVxlMetaCom* meta, int objectKey, int objectType,
                                                    TemplateUsage usage) {
    if (IsNoUsage(usage)) {
        return nullptr;
    }
    TemplateObjectLinks links;
    if (!ReadTemplateLinks(meta, objectKey, objectType, links)) {
        return nullptr;
    }
    const auto found = links.find(usage);
    if (found == links.end() || found->second <= 0) {
        return nullptr;
    }
    return CreateFromKey(meta, found->second);
}

bool CVxlTemplateCom::ReadTemplateLinks(CVxlMetaCom* meta, int objectKey, int objectType,
                                        TemplateObjectLinks& links) {
    if (objectKey < 1) {
        return false;
    }
    if (GetTemplateUsageKind(objectType) == TemplateUsage::KindNone) {
        return true;
    }
    MetaStatement statement(*meta);
    return statement.Acquired() && ReadLinksOn(statement, objectKey, objectType, links);
}

bool CVxlTemplateCom::WriteTemplateLinks(CVxlMetaCom* meta, int objectKey, int objectType,
                                         const TemplateObjectLinks& links) {
    if (objectKey <= 0 || (objectType == kSourceMappingType && !HoldsOnlyMappingUsages(links))) {
        return false;
    }
    return StoreLinks(*meta, objectKey, objectType, links, 0);
}

bool CVxlTemplateCom::GetTemplateLinks(TemplateLinkSet& links) const {
    if (!links.empty()) {
        return false;
    }
    MetaStatement statement(*meta_);
    return statement.Acquired() && ReadUsers(statement, links);
}

bool CVxlTemplateCom::ReadUsers(MetaStatement& statement, TemplateLinkSet& links) const {
    return ReadTemplateUsers(statement, record_.key, links);
}

bool CVxlTemplateCom::UnlinkEverywhere(MetaStatement& statement, const TemplateLinkSet& links) {
    std::set<std::pair<int, int>> objects;
    for (const TemplateLinkEntry& entry : links) {
        objects.emplace(entry.objectKey, entry.objectType);
    }
    for (const auto& [objectKey, objectType] : objects) {
        TemplateObjectLinks held;
        if (!LockLinkedObject(statement, objectKey, objectType, false) ||
            !ReadLinksOn(statement, objectKey, objectType, held)) {
            return false;
        }
        std::erase_if(held, [this](const auto& entry) { return entry.second == record_.key; });
        if (!WriteLinksOn(statement, objectKey, objectType, held)) {
            return false;
        }
        statement.Reset();
    }
    return true;
}

bool CVxlTemplateCom::LinkToObject(TemplateObjectLinks& links, int objectKey, int objectType, TemplateUsage usage) {
    if (objectKey < 1 || IsNoUsage(usage)) {
        return false;
    }
    // Linked already as the caller read the links: nothing to do, as when this call
    // had come before whatever changed them since.
    const auto held = links.find(usage);
    if (held != links.end() && held->second == record_.key) {
        return true;
    }
    if (objectType == kSourceMappingType && !HoldsOnlyMappingUsages({{usage, record_.key}})) {
        return false;
    }
    const int key = record_.key;
    return ChangeStoredLinks(*meta_, objectKey, objectType, key,
                             [&](TemplateObjectLinks& stored) { stored[usage] = key; }, links);
}

bool CVxlTemplateCom::RemoveTemplateLink(CVxlMetaCom* meta, TemplateObjectLinks& links, int objectKey,
                                         int objectType, const TemplateLink& link) {
    if (links.empty()) {
        return true;
    }
    if (objectKey <= 0 || IsNoUsage(link.usage) || link.templateKey <= 0) {
        return false;
    }
    // A link the caller did not read is not the caller's to remove.
    const auto found = links.find(link.usage);
    if (found == links.end() || found->second != link.templateKey) {
        return true;
    }
    return ChangeStoredLinks(*meta, objectKey, objectType, 0, [&](TemplateObjectLinks& stored) {
        const auto held = stored.find(link.usage);
        if (held != stored.end() && held->second == link.templateKey) {
            stored.erase(held);
        }
    }, links);
}

bool CVxlTemplateCom::SetTemplateLink(CVxlMetaCom* meta, int objectKey, int objectType, TemplateUsage usage,
                                      int templateKey, std::unique_ptr<structVxlTemplate>* linked) {
    if (objectKey <= 0 || IsNoUsage(usage) || templateKey < 0) {
        return false;
    }
    // The links are read, changed and written back in one transaction that holds the
    // object's row, so that a second writer of them builds on what this one stored;
    // the template being linked is held too, so that it cannot go away meanwhile.
    bool unchanged = false;
    structVxlTemplate record;
    const bool written = RunInTransaction(*meta, kLinkWriteMessage, [&](MetaStatement& statement) {
        TemplateObjectLinks links;
        if (!LockLinkedObject(statement, objectKey, objectType, true) ||
            !ReadLinksOn(statement, objectKey, objectType, links)) {
            return false;
        }
        const auto found = links.find(usage);
        const int current = found == links.end() ? 0 : found->second;
        if (templateKey == current) {
            unchanged = true;
            return true;
        }
        if (current < 0) {
            return false;
        }
        if (templateKey == 0) {
            links.erase(found);
        } else {
            // A template that cannot be read is not linked; it is read on a statement
            // of its own, the header row being held here.
            if (!LockLinkedTemplate(statement, templateKey) || !ReadRecord(meta, templateKey, record)) {
                return false;
            }
            links[usage] = templateKey;
            if (objectType == kSourceMappingType && !HoldsOnlyMappingUsages(links)) {
                return false;
            }
        }
        return WriteLinksOn(statement, objectKey, objectType, links);
    });
    if (!written || unchanged || linked == nullptr) {
        return written;
    }
    if (templateKey == 0) {
        linked->reset();
    } else {
        *linked = std::make_unique<structVxlTemplate>(record);
    }
    return true;
}

}  // namespace Orlevant
