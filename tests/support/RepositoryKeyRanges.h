// The keys each test suite gives the rows it writes into the test repository.
#pragma once

#include <climits>
#include <iterator>
#include <string_view>

#include "KeyRange.h"

namespace VxlTest {

// One range per suite or per fixture whose suites share their rows, in key order.
// Suites over the same database take turns, but a run cut short leaves its rows
// behind, and a suite whose keys reach into another's deletes, finds or trips over
// that suite's rows; so no two ranges share a key, whatever the table. A suite's
// negative keys are the negatives of keys in its range. Suites that clear a whole
// table (vx_meta_admin, vx_meta_names) or mark their rows by name write no keys.
// To add a suite, give it a free range here and take it with RepositoryKeys.
inline constexpr KeyRange kRepositoryKeyRanges[] = {
    // Keys the product gives a meaning, shared by the suites that need them: 0 for
    // the settings of the whole repository (one type letter per suite) and the run
    // without an object, and object type numbers (one type per suite).
    {"ProductNumberedRows", 0, 99},
    {"CommentsSequencesTest", 4000, 4099},
    {"StatisticsDatabaseTest", 4100, 4199},
    {"IndexOperationsTest", 4200, 4299},
    {"IndexServicesTest", 4300, 4399},
    {"IndexStatementsTest", 4400, 4499},
    {"CreateTableTest", 4500, 4599},
    {"UiConfigTest", 4600, 4699},
    {"MaintenanceTest", 4700, 4799},
    // A dimension's 65 hierarchies among them.
    {"HierarchyCopyTest", 4800, 4999},
    {"GenerationSpecTest", 5000, 5099},
    {"ViewsAndRunsTest", 5100, 5199},
    {"ConnectorAttributesTest", 5200, 5299},
    {"UiConfigLookupsTest", 5300, 5399},
    {"SubstitutionsTest", 5400, 5499},
    {"QraOperationsTest", 5500, 5599},
    {"KeyColumnsTest", 5600, 5699},
    {"ObjectQueriesTest", 5700, 5799},
    {"RelationshipsTest", 5800, 5899},
    {"StatisticsCommandTest", 5900, 5999},
    {"DefaultNamesTest", 6000, 6099},
    {"ProcedureInfoTest", 6100, 6199},
    {"RepositoryScriptLanguageRowsTest", 6200, 6299},
    {"TemplateLinksTest", 6300, 6399},
    {"ConnectionQueriesTest", 6400, 6499},
    {"ResultRowProcedureTest", 6500, 6599},
    {"LinkedTemplateTest", 6600, 6699},
    {"DatabaseColumnsTest", 6700, 6799},
    {"ViewsTest", 6800, 6899},
    {"ViewStatementsTest", 6900, 6999},
    {"TableMoveRenameTest", 7000, 7099},
    {"TableAttributesTest", 7100, 7159},
    {"LoadTablesTest", 7160, 7169},
    {"ExportsTest", 7170, 7199},
    {"ObjectLookupTest", 7200, 7299},
    {"ProcedureUsageTest", 7300, 7399},
    {"SqlBlockTest", 7400, 7499},
    {"IndexesTest", 7500, 7599},
    {"StoragePropertiesTest", 7600, 7699},
    {"RoadFixture", 7700, 7899},
    {"HostileInputTest", 7900, 7999},
    {"TableOperationsTest", 8000, 8099},
    {"RenamePropagationTest", 8100, 8199},
    {"ObjectTypesTest", 8200, 8299},
    {"TemplateRecordsTest", 8300, 8399},
    {"TableValidationTest", 8400, 8499},
    {"LookupByNameTest", 8500, 8599},
    {"TargetPoolTest", 8600, 8699},
    {"CreateAndRecreateStatementsTest", 8700, 8799},
    {"CodeSaveTest", 8800, 8899},
    {"TableRecreationTest", 8900, 8999},
    {"HostileNamesTest", 9000, 9099},
    {"ConnectionAndCodeTest", 9100, 9399},
    {"StorageOnDatabasesTest", 9400, 9499},
    {"TargetRepositoryTest", 9500, 9999},
    // A wide table's 2049 columns.
    {"ColumnInfoTest", 10000, 12199},
    {"StoredTextRefusalsTest", 12200, 12299},
    {"TemplateLinkWritersTest", 12300, 12399},
    {"StoredTextFieldsTest", 12400, 12499},
    {"RepositoryValuesTest", 12500, 12599},
    {"CommentLiteralsTest", 12600, 12699},
    {"RepositoryWaitsTest", 12700, 12799},
    {"NameDoorTest", 13100, 13199},
    {"CutWritesTest", 13200, 13299},
    {"StoredTextReadersTest", 13300, 13399},
    {"BridgeWaitsTest", 13600, 13699},
    {"OneStatementReadsTest", 13800, 13899},
    {"NameDoorServerCountTest", 14700, 14799},
    // Where PostgreSQL's sequences give keys to rows inserted without one.
    {"DatabaseGeneratedKeys", 1000000, INT_MAX},
};

// The range registered for the owner; a name without one does not compile.
void NoKeyRangeIsRegisteredForThisOwner();
consteval KeyRange RepositoryKeys(std::string_view owner) {
    for (const KeyRange& range : kRepositoryKeyRanges) {
        if (std::string_view(range.owner) == owner) {
            return range;
        }
    }
    NoKeyRangeIsRegisteredForThisOwner();
    return {};
}

namespace KeyRangeCheck {

struct Pair {
    std::size_t left;
    std::size_t right;
};

// The first two ranges that overlap, or {0, 0} when none do.
consteval Pair FirstOverlap() {
    for (std::size_t left = 0; left < std::size(kRepositoryKeyRanges); ++left) {
        for (std::size_t right = left + 1; right < std::size(kRepositoryKeyRanges); ++right) {
            if (Overlap(kRepositoryKeyRanges[left], kRepositoryKeyRanges[right])) {
                return {left, right};
            }
        }
    }
    return {0, 0};
}

// Instantiated with the two ranges, so that the compiler's message shows both.
template <KeyRange Left, KeyRange Right>
consteval bool Apart() {
    static_assert(!Overlap(Left, Right), "two suites' repository key ranges overlap");
    return true;
}

template <Pair Overlapping>
consteval bool NoneOverlap() {
    if constexpr (Overlapping.left == Overlapping.right) {
        return true;
    } else {
        return Apart<kRepositoryKeyRanges[Overlapping.left], kRepositoryKeyRanges[Overlapping.right]>();
    }
}

static_assert(NoneOverlap<FirstOverlap()>());

}  // namespace KeyRangeCheck

}  // namespace VxlTest
