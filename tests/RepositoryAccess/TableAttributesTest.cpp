// Object settings by request type in a real repository.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"

namespace {

using VxlTest::TestDatabase;

constexpr VxlTest::KeyRange kTableAttributesKeys = VxlTest::RepositoryKeys("TableAttributesTest");

constexpr int kTableAttributesObject = kTableAttributesKeys.Key(1);
constexpr int kMissingObject = kTableAttributesKeys.Key(2);
constexpr int kSourceMapping = kTableAttributesKeys.Key(51);

// A text that fills every column of a request but the last one, quotes included,
// so that both the cut between columns and the quoting show.
CString RequestText(int columns, char seed) {
    std::string text;
    while (static_cast<int>(text.size()) < (columns - 1) * 4000 + 7) {
        text += seed;
        text += "'0123456789";
    }
    text.resize(static_cast<size_t>((columns - 1) * 4000 + 7));
    return CString(text);
}

class TableAttributesTest : public VxlTest::RepositorySuite {
protected:
    TableAttributesTest() : RepositorySuite(kTableAttributesKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'ATTR_OWNER', 5)");
        db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                    "VALUES (@51, @1, 'ATTR_MAPPING')");
    }

    void Cleanup() override {
        // Object 0 holds the repository-wide rows; the tests only ever add its 'M' row.
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key IN (@1, -@1, @2) "
                    "OR (ta_obj_key = 0 AND ta_type = 'M')");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = @51");
        db->Execute("DELETE FROM vx_source_mapping_att WHERE sma_source_mapping_key = @51");
        db->Execute("DELETE FROM vx_source_mapping_xat WHERE smx_source_mapping_key = @51");
    }

    std::string RowCount(const std::string& where) {
        return db->Scalar("SELECT COUNT(*) FROM vx_table_attributes WHERE " + where).value_or("");
    }

    CVxlMetaCom meta;
};

TEST_P(TableAttributesTest, EveryTextRequestRoundTripsThroughInsertAndUpdate) {
    struct Case {
        int request;
        int columns;
        const char* row;  // the row the request addresses
    };
    const Case cases[] = {
        {2, 1, "ta_obj_key = @1 AND ta_type = 'P'"},   {3, 2, "ta_obj_key = @1 AND ta_type = 'P'"},
        {4, 1, "ta_obj_key = @1 AND ta_type = 'S'"},   {5, 1, "ta_obj_key = @1 AND ta_type = 'S'"},
        {6, 1, "ta_obj_key = @1 AND ta_type = 'S'"},   {7, 1, "ta_obj_key = @1 AND ta_type = 'S'"},
        {8, 1, "ta_obj_key = @1 AND ta_type = 'S'"},   {9, 2, "ta_obj_key = @1 AND ta_type = 'P'"},
        {10, 1, "ta_obj_key = @1 AND ta_type = 'S'"},  {11, 5, "ta_obj_key = @1 AND ta_type = 'A'"},
        {12, 5, "ta_obj_key = @1 AND ta_type = 'D'"},  {13, 1, "ta_obj_key = @1 AND ta_type = 'A'"},
        {14, 1, "ta_obj_key = -@1 AND ta_type = 'O'"}, {15, 1, "ta_obj_key = @1 AND ta_type = 'B'"},
        {16, 5, "ta_obj_key = @1 AND ta_type = 'T'"},  {17, 1, "ta_obj_key = 0 AND ta_type = 'M'"},
        {19, 2, "ta_obj_key = @1 AND ta_type = 'C'"},  {20, 2, "ta_obj_key = @1 AND ta_type = 'C'"},
        {21, 1, "ta_obj_key = @1 AND ta_type = 'E'"},
    };
    // Requests 19 and 20 extend the 'C' row that the generation-spec writer makes.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type) VALUES (@1, 'C')");
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        for (const char seed : {'a', 'b'}) {  // the first write inserts or extends, the second updates
            const CString text = RequestText(c.columns, seed);
            ASSERT_TRUE(meta.SetTableAttribute(kTableAttributesObject, c.request, text)) << meta.lastError.str();
            CString read;
            int found = 0;
            ASSERT_TRUE(meta.GetTableAttribute(kTableAttributesObject, c.request, read, found)) << meta.lastError.str();
            EXPECT_EQ(found, 1);
            EXPECT_EQ(read, text);
            EXPECT_EQ(RowCount(c.row), "1");
        }
    }
    // An indicator holds one letter.
    ASSERT_TRUE(meta.SetTableAttribute(kTableAttributesObject, 23, "Y")) << meta.lastError.str();
    EXPECT_EQ(db->Scalar("SELECT ta_ind_1 FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'U'"),
              "Y");
    // The repository-wide row of a Teradata-typed repository carries both indicators.
    EXPECT_EQ(db->Query("SELECT ta_ind_6, ta_ind_7 FROM vx_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'"),
              (std::vector<VxlTest::Row>{{"N", "Y"}}));
}

TEST_P(TableAttributesTest, MissingRowsAndNullColumnsReadAsEmpty) {
    CString text = "stale";
    int found = 7;
    ASSERT_TRUE(meta.GetTableAttribute(kTableAttributesObject, 16, text, found)) << meta.lastError.str();
    EXPECT_EQ(found, 0);
    EXPECT_EQ(text, "");

    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1, ta_text_2, ta_text_3, ta_text_4, "
                "ta_text_5) VALUES (@1, 'T', 'one', NULL, 'three', 'four', 'five')");
    ASSERT_TRUE(meta.GetTableAttribute(kTableAttributesObject, 16, text, found)) << meta.lastError.str();
    EXPECT_EQ(found, 1);
    EXPECT_EQ(text, "onethreefourfive");

    // An empty storage token string empties an existing row but never makes one.
    ASSERT_TRUE(meta.SetTableAttribute(kTableAttributesObject, 16, ""));
    EXPECT_EQ(db->Query("SELECT ta_text_1, ta_text_5 FROM vx_table_attributes WHERE ta_obj_key = @1"),
              (std::vector<VxlTest::Row>{{"", ""}}));
    ASSERT_TRUE(meta.SetTableAttribute(kMissingObject, 16, ""));
    EXPECT_EQ(RowCount("ta_obj_key = @2"), "0");
}

TEST_P(TableAttributesTest, StatementSeparatorDefaultsToEos) {
    EXPECT_EQ(meta.GetStatementSeparator(), "<EOS>");
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {{"NULL", "<EOS>"}, {"''", "<EOS>"}, {"'GO'", "GO"}, {"' '", " "}};
    for (const auto& c : cases) {
        db->Execute(std::string("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_3) VALUES (0, 'M', ") +
                    c.stored + ")");
        EXPECT_EQ(meta.GetStatementSeparator(), c.expected) << c.stored;
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'");
    }
}

TEST_P(TableAttributesTest, RefusedRequestsTakeNoStatementAndChangeNothing) {
    CString text;
    int found = 0;
    int value = 0;
    EXPECT_FALSE(meta.GetTableAttribute(kTableAttributesObject, 0, text, found));
    EXPECT_EQ(meta.lastError, "Unknown Attribute request Type(0)");
    EXPECT_FALSE(meta.GetTableAttribute(kTableAttributesObject, 22, text, found));
    EXPECT_EQ(meta.lastError, "Unknown Attribute request Type(22)");
    EXPECT_FALSE(meta.SetTableAttribute(kTableAttributesObject, 18, "GO"));
    EXPECT_EQ(meta.lastError, "Unknown Attribute request Type(18)");
    EXPECT_FALSE(meta.SetTableAttribute(kTableAttributesObject, 24, "x"));
    EXPECT_FALSE(meta.GetSourceMappingAttribute(kSourceMapping, 4, text));
    EXPECT_EQ(meta.lastError, "Unknown Attribute request Type(4)");
    EXPECT_FALSE(meta.GetTableAttributeValue(kTableAttributesObject, 21, value));
    EXPECT_FALSE(meta.SetTableAttributeValue(kTableAttributesObject, 2, 5));
    for (const bool inUse : meta.stmtInUse) {
        EXPECT_FALSE(inUse);
    }

    // A text the request's columns cannot hold is refused rather than cut.
    EXPECT_FALSE(meta.SetTableAttribute(kTableAttributesObject, 2, CString(std::string(4001, 'x'))));
    EXPECT_EQ(meta.lastError,
              "The text of 4001 characters is longer than the 4000 characters that Attribute request Type(2) can "
              "store.");
    EXPECT_TRUE(meta.SetTableAttribute(kTableAttributesObject, 3, CString(std::string(8000, 'x'))))
        << meta.lastError.str();
    EXPECT_FALSE(meta.SetSourceMappingAttribute(kSourceMapping, 13, CString(std::string(4001, 'x'))));

    // Continuations have no row of their own to create.
    EXPECT_FALSE(meta.SetTableAttribute(kTableAttributesObject, 19, "continued"));
    EXPECT_EQ(meta.lastError, "The Table Attributes row that Attribute request Type(19) extends does not exist.");
    EXPECT_EQ(RowCount("ta_obj_key = @1 AND ta_type <> 'P'"), "0");
}

TEST_P(TableAttributesTest, MergeWritersStoreSourceMappingTextsAndProcedureKeys) {
    if (!IsPostgreSql()) {
        // SQLite has no MERGE: the failure comes back through the central check.
        EXPECT_FALSE(meta.SetTableAttributeValue(kTableAttributesObject, 22, 55));
        EXPECT_EQ(meta.lastError.Left(44), "Attempt to set Table Attributes has failed!\n");
        EXPECT_FALSE(meta.stmtInUse[0]);
        return;
    }
    int value = -1;
    ASSERT_TRUE(meta.GetTableAttributeValue(kTableAttributesObject, 22, value)) << meta.lastError.str();
    EXPECT_EQ(value, 0);
    for (const int stored : {55, 56}) {  // insert, then update
        ASSERT_TRUE(meta.SetTableAttributeValue(kTableAttributesObject, 22, stored)) << meta.lastError.str();
        ASSERT_TRUE(meta.GetTableAttributeValue(kTableAttributesObject, 22, value)) << meta.lastError.str();
        EXPECT_EQ(value, stored);
    }
    EXPECT_EQ(RowCount("ta_obj_key = @1 AND ta_type = 'E'"), "1");
    // Only an existing object gets a row.
    ASSERT_TRUE(meta.SetTableAttributeValue(kMissingObject, 22, 9)) << meta.lastError.str();
    EXPECT_EQ(RowCount("ta_obj_key = @2"), "0");

    for (const int request : {2, 3, 9, 11, 13, 19, 20}) {
        SCOPED_TRACE("request " + std::to_string(request));
        const int columns = request == 11 ? 5 : (request == 2 || request == 13) ? 1 : 2;
        for (const char seed : {'a', 'b'}) {
            const CString text = RequestText(columns, seed);
            ASSERT_TRUE(meta.SetSourceMappingAttribute(kSourceMapping, request, text)) << meta.lastError.str();
            CString read;
            ASSERT_TRUE(meta.GetSourceMappingAttribute(kSourceMapping, request, read)) << meta.lastError.str();
            EXPECT_EQ(read, text);
        }
    }
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_source_mapping_att WHERE sma_source_mapping_key = @51"), "1");
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_source_mapping_xat WHERE smx_source_mapping_key = @51"), "1");
}

// Writers of an object's first attribute row, each a repository user with its own
// connections, all at once: one row holds the last one's text.
// First writers of one row meet only where writers run side by side: SQLite lets
// one writer at a time into the database, so there the race cannot happen and the
// suite runs on PostgreSQL alone.
class TableAttributeWritersTest : public TableAttributesTest {};

TEST_P(TableAttributeWritersTest, FirstWritersAtOnceLeaveOneRow) {
    constexpr int kWriters = 6;
    // Each round starts without the row; the writers race for the first write.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        std::latch connected(kWriters);
        std::vector<std::future<std::string>> results;
        for (int i = 0; i < kWriters; ++i) {
            results.push_back(std::async(std::launch::async, [&connected, i] {
                CVxlMetaCom writer;
                // Connected before the start, so that the writes themselves meet.
                CString unused;
                int found = 0;
                writer.GetTableAttribute(kMissingObject, 4, unused, found);
                connected.arrive_and_wait();
                return writer.SetTableAttribute(kTableAttributesObject, 4, CString("text_" + std::to_string(i)))
                           ? std::string()
                           : writer.lastError.str() + " ";
            }));
        }
        for (int i = 0; i < kWriters; ++i) {
            EXPECT_EQ(results[static_cast<size_t>(i)].get(), "") << "writer " << i;
        }
        EXPECT_EQ(RowCount("ta_obj_key = @1 AND ta_type = 'S'"), "1");
        CString text;
        int found = 0;
        ASSERT_TRUE(meta.GetTableAttribute(kTableAttributesObject, 4, text, found)) << meta.lastError.str();
        EXPECT_EQ(found, 1);
        EXPECT_EQ(text.Left(5), "text_");
    }
}

INSTANTIATE_TEST_SUITE_P(ConcurrentWriters, TableAttributeWritersTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

INSTANTIATE_TEST_SUITE_P(BothDatabases, TableAttributesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
