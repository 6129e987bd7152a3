// The hierarchy copier's OLAP write: one dimension hierarchy with its cube link and its levels.
#include <vector>

#include "GeneratedKey.h"
#include "MetaChecks.h"
#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Writes one OLAP hierarchy: its header row, its link to the cube and one row per level. The cube
// link and the attributes' texts are read and checked first; then all inserts run inside
// WriteInPlaceOfClashes, together with the deletion of the hierarchies being replaced. The key
// generated for the header row ties the cube link and the levels to it, so the header must go
// first. The order of attributes, as MapOlapAttribute built it, becomes the level numbering.
constexpr const char* kInsertMessage = "Unable to insert a hierarchy";

// One level as the dimension's attribute describes it.
struct LevelAttribute {
    int attributeKey = 0;
    CString name;
    CString alternateName;
    CString description;
};

// Why the texts of level cannot be stored as they stand, what naming the level; empty when they can.
CString UnwritableLevelRefusal(const LevelAttribute& level, const CString& what) {
    // Checks name, alternate name and description in that order and reports the first refusal.
    CString refusal = StoredTextRefusal(StoredText::OlapLevelName, level.name, what + " name");
    if (refusal.IsEmpty()) {
        refusal = StoredTextRefusal(StoredText::OlapLevelAlternateName, level.alternateName, what + " alternate name");
    }
    if (refusal.IsEmpty()) {
        refusal = StoredTextRefusal(StoredText::OlapLevelDescription, level.description, what + " description");
    }
    return refusal;
}

}  // namespace

bool CVxlHierarchyCopier::InsertOlapHierarchy(int sourceHierarchyKey, const CString& name, const CString& description,
                                              const std::vector<int>& attributes) {
    // Everything is read before the first write, so the writes can be one transaction.
    CString sql;
    // A dimension that belongs to no cube gives NoMatch, which is no failure here: the hierarchy
    // is still written, without a cube link.
    sql.Format("SELECT ocd_obj_key, ocd_cube_dim_key FROM %svx_olap_cube_dim WHERE ocd_dim_key = %d",
               MetaSchema.GetString(), receiving_.objKey);
    int cubeKey = 0, cubeDimensionKey = 0;
    const Outcome cube = SelectInts(sql, kInsertMessage, {}, {&cubeKey, &cubeDimensionKey});
    if (cube == Outcome::Failed) {
        return false;
    }
    std::vector<LevelAttribute> levels;
    for (const int attributeKey : attributes) {
        // The reference holds for this pass only, since the next emplace_back may move the
        // elements.
        LevelAttribute& level = levels.emplace_back();
        level.attributeKey = attributeKey;
        sql.Format("SELECT oda_att_name, oda_as_att_name, oda_description from %svx_olap_dim_att WHERE oda_att_key = "
                   "%d AND oda_obj_key = %d",
                   MetaSchema.GetString(), attributeKey, receiving_.objKey);
        CString owner;
        owner.Format("attribute %d of object %d", attributeKey, receiving_.objKey);
        const Outcome read = SelectTexts(sql, kInsertMessage, {},
                                         {&StoredText::OlapAttributeName, &StoredText::OlapAttributeAlternateName,
                                          &StoredText::OlapAttributeDescription},
                                         {&level.name, &level.alternateName, &level.description}, owner);
        // An attribute missing from the dimension fails the insert instead of dropping the level.
        // NoMatch arrives without lastError set, so it is set here.
        if (read != Outcome::Found) {
            if (read == Outcome::NoMatch) {
                meta_->lastError = kInsertMessage;
            }
            return false;
        }
    }
    // Each text is stored only where its readers take it whole.
    CString refusal = StoredTextRefusal(StoredText::OlapHierarchyName, name, "The OLAP hierarchy name");
    if (refusal.IsEmpty()) {
        refusal =
            StoredTextRefusal(StoredText::OlapHierarchyDescription, description, "The OLAP hierarchy description");
    }
    for (const LevelAttribute& level : levels) {
        // Once a text has been refused the remaining levels are not checked, so the first refusal
        // is the one reported.
        if (refusal.IsEmpty()) {
            CString what;
            what.Format("The level of attribute %d", level.attributeKey);
            refusal = UnwritableLevelRefusal(level, what);
        }
    }
    // Refused before the transaction starts, so the clashing hierarchies have not been touched.
    if (ReportRefusal(*meta_, refusal)) {
        return false;
    }
    return WriteInPlaceOfClashes(name, kInsertMessage, [&](MetaStatement& statement) {
        const GeneratedKeySource hierarchyKeySource{"odh_hie_key", "vx_odh_seq"};
        CString columns, values, insert;
        // On Oracle columns becomes "odh_hie_key, " and values the sequence's next value, so the
        // INSERT names the key first; on PostgreSQL, for example, both stay empty and the list
        // starts at odh_obj_key. The format therefore has no comma of its own after these two.
        AppendGeneratedKeyColumn(hierarchyKeySource, columns, values);
        // Carries no MetaTerminator, unlike the other inserts, because InsertWithGeneratedKey
        // expects the text without one.
        insert.Format("INSERT INTO %svx_olap_dim_hie (%sodh_obj_key, odh_src_hie_key, odh_hie_name, odh_as_hie_name, "
                      "odh_description, odh_order) VALUES (%s%d, %d, ?, ?, ?, 0)",
                      MetaSchema.GetString(), columns.GetString(), values.GetString(), receiving_.objKey,
                      sourceHierarchyKey);
        statement.BindText(1, name);
        // The name fills both odh_hie_name and odh_as_hie_name; the source hierarchy has no
        // separate alternate name here.
        statement.BindText(2, name);
        statement.BindText(3, description);
        int hierarchyKey = 0;
        const NewRowIdentity row{"vx_olap_dim_hie", "odh_obj_key", receiving_.objKey, "odh_hie_name", name};
        // Returning false from here, or from a later insert, fails the whole transaction,
        // including the deletes made before it.
        if (!InsertWithGeneratedKey(statement, insert, hierarchyKeySource, row, kInsertMessage, kInsertMessage,
                                    hierarchyKey)) {
            return false;
        }
        if (cube == Outcome::Found) {
            statement.Reset();
            insert.Format("INSERT INTO %svx_olap_cube_dim_hie (ocdh_hie_key, ocdh_dim_key, ocdh_cube_dim_key, "
                          "ocdh_obj_key, ocdh_enabled_ind, ocdh_optimized, ocdh_visible_ind, ocdh_order) VALUES (%d, "
                          "%d, %d, %d, 'T', 'FullyOptimized', 'T', 0)%s",
                          MetaSchema.GetString(), hierarchyKey, receiving_.objKey, cubeDimensionKey, cubeKey,
                          MetaTerminator.GetString());
            if (!statement.Execute(insert, kInsertMessage, FullMetaCheck)) {
                return false;
            }
        }
        // No later row refers to a level's key, so it is generated but not read back and a plain
        // Execute is enough.
        const GeneratedKeySource levelKeySource{"odhl_level_key", "vx_odhl_seq"};
        CString levelColumns, levelValues;
        AppendGeneratedKeyColumn(levelKeySource, levelColumns, levelValues);
        // Levels are numbered from 1 in list order, and the same number goes into odhl_order:
        // attributes [5, 8, 6] are stored as levels 1, 2 and 3.
        int levelNumber = 0;
        for (const LevelAttribute& level : levels) {
            ++levelNumber;
            statement.Reset();
            insert.Format("INSERT INTO %svx_olap_dim_hie_level (%sodhl_hie_key, odhl_obj_key, odhl_att_key, "
                          "odhl_level_number, odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, "
                          "odhl_order) VALUES (%s%d, %d, %d, %d, ?, 'Never', ?, ?, %d)%s",
                          MetaSchema.GetString(), levelColumns.GetString(), levelValues.GetString(), hierarchyKey,
                          receiving_.objKey, level.attributeKey, levelNumber, levelNumber,
                          MetaTerminator.GetString());
            // The parameters follow the placeholders in the column list, where the description
            // comes before the two names.
            statement.BindText(1, level.description);
            statement.BindText(2, level.name);
            statement.BindText(3, level.alternateName);
            if (!statement.Execute(insert, kInsertMessage, FullMetaCheck)) {
                return false;
            }
        }
        return true;
    });
}
