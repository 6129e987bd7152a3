// CVxlTemplateCom: the links between templates and the objects that use them.
#include <set>
#include <utility>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "TemplateEngine/TemplateKinds.h"
#include "TransactionalWrite.h"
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
    std::vector<TextColumn> codes = std::vector<TextColumn>(kLinkPairs, TextColumn(ColumnWidth::Indicator + 1));
    IntColumn keys[kLinkPairs];

    void BindTo(MetaStatement& statement, int firstColumn) {
        for (int i = 0; i < kLinkPairs; ++i) {
            statement.Bind(firstColumn + i, codes[static_cast<size_t>(i)]);
            statement.Bind(firstColumn + kLinkPairs + i, keys[i]);
        }
    }
    // Calls onPair(usage, key) for each stored pair that is a usage of the kind.
    template <typename OnPair>
    void ForEachPair(int kind, OnPair onPair) const {
        for (int i = 0; i < kLinkPairs; ++i) {
            const CString code = codes[static_cast<size_t>(i)].Value();
            // A key of 0 names no template: such a pair is dropped, so the next
            // write of the object no longer carries it.
            if (code.IsEmpty() || keys[i].IsNull() || keys[i].Value() == 0) {
                continue;
            }
            const TemplateUsage usage = MakeTemplateUsageFromChar(code[0], kind);
            if (!IsNoUsage(usage)) {
                onPair(usage, keys[i].Value());
            }
        }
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
    int pair = 0;
    for (const auto& [usage, templateKey] : links) {
        ++pair;
        columns.AppendFormat(", ta_ind_%d, ta_val_%d", pair, pair);
        values.AppendFormat(", '%c', %d", static_cast<char>(usage.code), templateKey);
    }
    sql.Format("INSERT INTO %svx_table_attributes (ta_obj_key, ta_type%s) VALUES (%d, 'L'%s)%s", schema,
               columns.GetString(), objectKey, values.GetString(), terminator);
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
    const int kind = GetTemplateUsageKind(objectType);
    if (kind == TemplateUsage::KindNone) {
        return true;
    }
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
    MetaStatement statement(*meta);
    if (!statement.Acquired()) {
        return false;
    }
    LinkPairColumns pairs;
    pairs.BindTo(statement, 1);
    return ReadRows(statement, sql, "Attempt to find template link record has failed!\n",
                    "Attempt to read template link record has failed!\n", [&] {
                        pairs.ForEachPair(kind, [&](TemplateUsage usage, int key) { links.emplace(usage, key); });
                    });
}

bool CVxlTemplateCom::WriteTemplateLinks(CVxlMetaCom* meta, int objectKey, int objectType,
                                         const TemplateObjectLinks& links) {
    if (objectKey <= 0) {
        return false;
    }
    if (objectType == kSourceMappingType) {
        if (!HoldsOnlyMappingUsages(links)) {
            return false;
        }
        MetaStatement statement(*meta);
        return statement.Acquired() && WriteMappingLinks(statement, objectKey, links);
    }
    // The old row goes only together with the new one being stored.
    return RunInTransaction(*meta, "Attempt to insert template attributes record has failed!\n",
                            [&](MetaStatement& statement) { return WriteAttributeLinks(statement, objectKey, links); });
}

bool CVxlTemplateCom::GetTemplateLinks(TemplateLinkSet& links) const {
    if (!links.empty()) {
        return false;
    }
    const char* schema = MetaSchema.GetString();
    const int key = record_.key;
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
    MetaStatement statement(*meta_);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn objectKey;
    IntColumn objectType;
    statement.Bind(1, objectKey);
    statement.Bind(2, objectType);
    LinkPairColumns pairs;
    pairs.BindTo(statement, 3);
    return ReadRows(statement, sql, "Attempt to find template link record has failed!\n",
                    "Attempt to read template link record has failed!\n", [&] {
                        if (objectKey.IsNull() || objectKey.Value() <= 0) {
                            return;
                        }
                        const int type = objectType.Value();
                        pairs.ForEachPair(GetTemplateUsageKind(type), [&](TemplateUsage usage, int linkedKey) {
                            if (linkedKey == key) {
                                links.insert({usage, type, objectKey.Value()});
                            }
                        });
                    });
}

bool CVxlTemplateCom::UnlinkEverywhere(const TemplateLinkSet& links) {
    std::set<std::pair<int, int>> objects;
    for (const TemplateLinkEntry& entry : links) {
        objects.emplace(entry.objectKey, entry.objectType);
    }
    for (const auto& [objectKey, objectType] : objects) {
        TemplateObjectLinks held;
        if (!ReadTemplateLinks(meta_, objectKey, objectType, held)) {
            return false;
        }
        std::erase_if(held, [this](const auto& entry) { return entry.second == record_.key; });
        if (!WriteTemplateLinks(meta_, objectKey, objectType, held)) {
            return false;
        }
    }
    return true;
}

bool CVxlTemplateCom::LinkToObject(TemplateObjectLinks& links, int objectKey, int objectType, TemplateUsage usage) {
    if (objectKey < 1 || IsNoUsage(usage)) {
        return false;
    }
    const auto [entry, added] = links.emplace(usage, record_.key);
    if (!added) {
        if (entry->second == record_.key) {
            return true;
        }
        entry->second = record_.key;
    }
    return WriteTemplateLinks(meta_, objectKey, objectType, links);
}

bool CVxlTemplateCom::RemoveTemplateLink(CVxlMetaCom* meta, TemplateObjectLinks& links, int objectKey,
                                         int objectType, const TemplateLink& link) {
    if (links.empty()) {
        return true;
    }
    if (objectKey <= 0 || IsNoUsage(link.usage) || link.templateKey <= 0) {
        return false;
    }
    const auto found = links.find(link.usage);
    if (found == links.end() || found->second != link.templateKey) {
        return true;
    }
    links.erase(found);
    return WriteTemplateLinks(meta, objectKey, objectType, links);
}

bool CVxlTemplateCom::SetTemplateLink(CVxlMetaCom* meta, int objectKey, int objectType, TemplateUsage usage,
                                      int templateKey, std::unique_ptr<structVxlTemplate>* linked) {
    if (objectKey <= 0 || IsNoUsage(usage) || templateKey < 0) {
        return false;
    }
    TemplateObjectLinks links;
    if (!ReadTemplateLinks(meta, objectKey, objectType, links)) {
        return false;
    }
    const auto found = links.find(usage);
    const int current = found == links.end() ? 0 : found->second;
    if (templateKey == current) {
        return true;
    }
    if (templateKey == 0) {
        if (current < 0) {
            return false;
        }
        links.erase(found);
        if (linked != nullptr) {
            linked->reset();
        }
        return WriteTemplateLinks(meta, objectKey, objectType, links);
    }
    if (current < 0) {
        return false;
    }
    // The new template must exist before the old link goes; the replacement is then
    // one write, so a failure leaves the old link in place.
    TemplatePointer target = CreateFromKey(meta, templateKey);
    if (!target) {
        return false;
    }
    auto& linkedTemplate = static_cast<CVxlTemplateCom&>(*target);
    links.erase(usage);
    if (!linkedTemplate.LinkToObject(links, objectKey, objectType, usage)) {
        return false;
    }
    if (linked != nullptr) {
        *linked = std::make_unique<structVxlTemplate>(linkedTemplate.GetRecord());
    }
    return true;
}

}  // namespace Orlevant
