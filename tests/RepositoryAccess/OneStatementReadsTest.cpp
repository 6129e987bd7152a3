// A repository query on SQLite that the process has run before runs as one statement, its texts still judged whole.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "OwnDataSource.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositorySuite.h"
#include "TempDir.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr VxlTest::KeyRange kOneStatementKeys = VxlTest::RepositoryKeys("OneStatementReadsTest");
constexpr int kFactObject = kOneStatementKeys.Key(1);

// Only SQLite's driver hands a text on cut at a NUL, and only there does a query
// read the stored lengths beside its columns; its driver also writes down each
// statement it prepares (TraceFile), which is how the test counts them.
std::vector<VxlTest::TestDataSource> SqliteOnly() {
    std::vector<VxlTest::TestDataSource> sqlite;
    std::ranges::copy_if(VxlTest::TestDataSources(), std::back_inserter(sqlite), [](const auto& source) {
        return source.database == VxlTest::TestDatabase::Sqlite;
    });
    return sqlite;
}

class OneStatementReadsTest : public VxlTest::RepositorySuite {
protected:
    OneStatementReadsTest() : RepositorySuite(kOneStatementKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'one_statement', 5)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_table_name, ft_short_name) "
                    "VALUES (@1, 'one_statement', 'os@1')");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_order, fc_data_type) "
                    "VALUES (@2, @1, 'first', 1, 'integer'), (@3, @1, 'second', 2, 'integer')");
        // The repository reached through a data source of the same database whose
        // driver writes down what it prepares, into this test's own trace.
        const std::string database = db->Scalar("SELECT file FROM pragma_database_list WHERE name = 'main'").value();
        traceSource_ = std::make_unique<VxlTest::OwnDataSource>(
            "VxlOneStatementTrace",
            "Driver=VxlTest SQLite3\nDatabase=" + database + "\nTimeout=5000\nTraceFile=" + Trace().string() + "\n");
        MetaDsn = traceSource_->Name().c_str();
        // The readers' SQL of the type 4 (Teradata's TRIM) is no SQLite; SQL Server's is.
        MetaDatabaseType = DbSqlServer;
    }
    void Cleanup() override {
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @1");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @1");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @1");
        db->Execute("DROP TABLE IF EXISTS one_statement_reads");
    }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        RepositorySuite::TearDown();
    }

    std::filesystem::path Trace() const { return folder_ / "trace.txt"; }

    // What the driver prepared: every statement, those that read a query's rows
    // with the stored lengths beside them, and those that learn a query's columns.
    struct Prepared {
        long statements = 0;
        long storedLengthReads = 0;
        long columnLearnings = 0;
    };

    // The statements the driver prepared while read ran times on a repository core
    // of its own, whose connections are freed again so that the driver's trace is
    // whole. The forms of the queries are the process's, whichever core made them.
    Prepared PreparedBy(const std::function<bool(CVxlMetaCom&)>& read, int times) {
        std::filesystem::remove(Trace());
        {
            CVxlMetaCom own;
            for (int run = 0; run < times; ++run) {
                EXPECT_TRUE(read(own)) << own.lastError.str();
            }
            own.ReleaseAllMetaConnections(true);
        }
        const std::string trace = VxlTest::ReadFileBytes(Trace());
        Prepared prepared;
        const std::string line = "-- sqlite3_prepare_v2: ";
        for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) {
            ++prepared.statements;
            prepared.storedLengthReads += trace.compare(at + line.size(), 17, "WITH stored_rows(") == 0 ? 1 : 0;
            // The statement's text runs on over its own line breaks up to the next one's.
            const std::string text = trace.substr(at + line.size(), trace.find(line, at + 1) - at - line.size());
            prepared.columnLearnings +=
                text.starts_with("SELECT * FROM (") && text.find(") LIMIT 0") != std::string::npos ? 1 : 0;
        }
        return prepared;
    }

    CVxlMetaCom meta;
    VxlTest::TempDir folder_;
    std::unique_ptr<VxlTest::OwnDataSource> traceSource_;
};

// The readers the repository read bench times: a read of an object's columns, a
// scan for a short name, a read by key. Once each has run, each further run of it
// prepares only its queries, each read with the stored lengths beside its columns
// (a check of stored values answers numbers and runs as it stands): no statement
// of its own to learn a query's columns.
TEST_P(OneStatementReadsTest, AReaderRunAgainPreparesOneStatement) {
    const struct {
        const char* name;
        std::function<bool(CVxlMetaCom&)> read;
    } readers[] = {
        {"GetColumnInfo",
         [](CVxlMetaCom& core) {
             structVxlObject object;
             object.objKey = kFactObject;
             object.objType = 5;
             object.name = "one_statement";
             structVxlColumnList list;
             list.objKey = kFactObject;
             list.objType = 5;
             return core.GetColumnInfo(object, list) && list.count == 2;
         }},
        {"FindObjectByShortName",
         [](CVxlMetaCom& core) {
             int found = 0;
             return core.FindObjectByShortName(("OS" + std::to_string(kFactObject)).c_str(), 5, nullptr, &found) &&
                    found == kFactObject;
         }},
        {"GetObjectNameByKey",
         [](CVxlMetaCom& core) {
             CString name;
             return core.GetObjectNameByKey(kFactObject, name) && name == "one_statement";
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        PreparedBy(reader.read, 1);
        const Prepared again = PreparedBy(reader.read, 3);
        EXPECT_GT(again.storedLengthReads, 0);
        EXPECT_EQ(again.columnLearnings, 0);
    }
}

// The statement door itself, whatever reads through it: a query run again runs as
// one statement and still refuses a text that holds a NUL; the same text over a
// table made anew with other columns reads those columns, whole.
TEST_P(OneStatementReadsTest, AQueryRunAgainStillRefusesANulAndFollowsItsTableMadeAnew) {
    const CString query = "SELECT * FROM one_statement_reads ORDER BY 1";
    // The rows of query, each value as read; empty when the read failed or was refused.
    const auto rowsOn = [&](CVxlMetaCom& core, int columns) {
        std::vector<std::string> read;
        MetaStatement statement(core);
        EXPECT_TRUE(statement.Acquired()) << core.lastError.str();
        std::vector<std::unique_ptr<TextColumn>> texts;
        for (int column = 1; column <= columns; ++column) {
            texts.push_back(std::make_unique<TextColumn>(16));
            statement.Bind(column, *texts.back());
        }
        if (!statement.Execute(query, "Attempt to read has failed!\n")) {
            return std::vector<std::string>{};
        }
        for (FetchResult result; (result = statement.Fetch("Attempt to read has failed!\n")) != FetchResult::End;) {
            if (result == FetchResult::Failed) {
                return std::vector<std::string>{};
            }
            for (const auto& text : texts) {
                read.push_back(text->Value().str());
            }
        }
        return read;
    };
    const auto rows = [&](int columns) { return rowsOn(meta, columns); };
    db->Execute("CREATE TABLE one_statement_reads (a TEXT, b TEXT)");
    db->Execute("INSERT INTO one_statement_reads VALUES ('1', 'whole')");
    const std::vector<std::string> whole = {"1", "whole"};
    EXPECT_EQ(rows(2), whole);
    const Prepared again = PreparedBy([&](CVxlMetaCom& core) { return rowsOn(core, 2) == whole; }, 1);
    EXPECT_EQ(again.statements, 1);
    EXPECT_EQ(again.storedLengthReads, 1);

    db->Execute("UPDATE one_statement_reads SET b = 'cut' || char(0) || 'tail'");
    EXPECT_TRUE(rows(2).empty());
    EXPECT_NE(meta.lastError.Find("The value of b in row 1 holds a NUL character"), -1) << meta.lastError.str();

    db->Execute("DROP TABLE one_statement_reads");
    db->Execute("CREATE TABLE one_statement_reads (a TEXT, b TEXT, c TEXT)");
    db->Execute("INSERT INTO one_statement_reads VALUES ('1', 'x', 'cut' || char(0) || 'tail')");
    EXPECT_TRUE(rows(3).empty());
    EXPECT_NE(meta.lastError.Find("The value of c in row 1 holds a NUL character"), -1) << meta.lastError.str();
    db->Execute("UPDATE one_statement_reads SET c = 'third'");
    const std::vector<std::string> three = {"1", "x", "third"};
    EXPECT_EQ(rows(3), three) << meta.lastError.str();
}

// A query whose text names its columns runs as one statement the first time too:
// its form is made from its select list, commas and FROM inside quotes,
// parentheses and aliases included, and its refusals name its own columns.
TEST_P(OneStatementReadsTest, AQueryThatNamesItsColumnsRunsAsOneStatementTheFirstTime) {
    db->Execute("CREATE TABLE one_statement_reads (a TEXT, b TEXT)");
    db->Execute("INSERT INTO one_statement_reads VALUES ('1', 'whole')");
    int run = 0;
    // Each text is new to the process: the run's number is a literal in it.
    const auto read = [&](CVxlMetaCom& core, std::vector<std::string>& values) {
        MetaStatement statement(core);
        EXPECT_TRUE(statement.Acquired()) << core.lastError.str();
        std::vector<std::unique_ptr<TextColumn>> texts;
        for (int column = 1; column <= 4; ++column) {
            texts.push_back(std::make_unique<TextColumn>(32));
            statement.Bind(column, *texts.back());
        }
        const CString query = "SELECT DISTINCT t.a, 'x, from (y' AS \"quoted, name\", COALESCE(b, ',') AS \"b\", " +
                              CString(std::to_string(++run)) + " -- a comment, FROM\nFROM one_statement_reads t;";
        if (!statement.Execute(query, "Attempt to read has failed!\n") ||
            statement.Fetch("Attempt to read has failed!\n") != FetchResult::Row) {
            return false;
        }
        for (const auto& text : texts) {
            values.push_back(text->Value().str());
        }
        return true;
    };
    std::vector<std::string> values;
    const Prepared first = PreparedBy([&](CVxlMetaCom& core) { return read(core, values); }, 1);
    EXPECT_EQ(first.statements, 1);
    EXPECT_EQ(first.storedLengthReads, 1);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "x, from (y", "whole", "1"}));

    db->Execute("UPDATE one_statement_reads SET b = 'cut' || char(0) || 'tail'");
    values.clear();
    EXPECT_FALSE(read(meta, values));
    EXPECT_NE(meta.lastError.Find("The value of b in row 1 holds a NUL character"), -1) << meta.lastError.str();
}

// How SQLite stores each value of a wide read is told to each bound text, whichever
// of the answers that carry the stored forms holds its column (one answer for
// every 31 columns: across the bridge each result column bound is a call of its
// own). Values of every form, seeded at random, in columns bound as text, as
// integers or not at all.
TEST_P(OneStatementReadsTest, EachTextOfAWideReadIsJudgedByHowSqliteStoresIt) {
    constexpr int kColumns = 2 * kColumnsPerStoredForm + 8;
    constexpr int kRows = 24;
    enum class Stored { Text, TextWithNul, Blob, Integer, Null };
    const char* const literals[] = {"'whole'", "'cut' || char(0) || 'tail'", "x'6869'", "42", "NULL"};
    std::string columns;
    for (int column = 1; column <= kColumns; ++column) {
        columns += ", c" + std::to_string(column) + " TEXT";
    }
    db->Execute("CREATE TABLE one_statement_reads (k INTEGER" + columns + ")");
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> form(0, 4);
    std::vector<std::vector<Stored>> stored(kRows, std::vector<Stored>(kColumns));
    for (int row = 0; row < kRows; ++row) {
        std::string values = std::to_string(row);
        for (int column = 0; column < kColumns; ++column) {
            // The first row holds a NUL in each column, the second a BLOB, so that
            // every place of every answer is reached.
            stored[row][column] = row == 0 ? Stored::TextWithNul
                                  : row == 1 ? Stored::Blob
                                             : static_cast<Stored>(form(random));
            values += ", " + std::string(literals[static_cast<int>(stored[row][column])]);
        }
        db->Execute("INSERT INTO one_statement_reads VALUES (" + values + ")");
    }
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    std::vector<std::unique_ptr<TextColumn>> texts(kColumns);
    std::vector<IntColumn> numbers(kColumns);
    CString select = "SELECT c1";
    for (int column = 1; column <= kColumns; ++column) {
        if (column > 1) {
            select.AppendFormat(", c%d", column);
        }
        // Every fifth column is read as a number, every seventh not at all.
        if (column % 5 == 0) {
            statement.Bind(column, numbers[column - 1]);
        } else if (column % 7 != 0) {
            texts[column - 1] = std::make_unique<TextColumn>(64);
            statement.Bind(column, *texts[column - 1]);
        }
    }
    ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecuteUnchecked(select + " FROM one_statement_reads ORDER BY k")))
        << meta.lastError.str();
    SQLSMALLINT resultColumns = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLNumResultCols(statement.Handle(), &resultColumns)));
    EXPECT_EQ(resultColumns, kColumns + StoredFormColumns(kColumns));
    for (int row = 0; row < kRows; ++row) {
        ASSERT_TRUE(SQL_SUCCEEDED(statement.FetchUnchecked())) << "row " << row;
        for (int column = 0; column < kColumns; ++column) {
            if (!texts[column]) {
                continue;
            }
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column + 1));
            EXPECT_EQ(texts[column]->HoldsNul(), stored[row][column] == Stored::TextWithNul);
            EXPECT_EQ(texts[column]->StoredAsBytes(), stored[row][column] == Stored::Blob);
        }
    }
    EXPECT_EQ(statement.FetchUnchecked(), SQL_NO_DATA);
}

// A check of stored values reads its answers as numbers: its query runs as it
// stands, no stored forms beside it, and no text can be bound to it.
TEST_P(OneStatementReadsTest, ACheckOfStoredValuesRunsItsQueryAsItStands) {
    db->Execute("CREATE TABLE one_statement_reads (a TEXT, b TEXT)");
    db->Execute("INSERT INTO one_statement_reads VALUES ('1', 'cut' || char(0) || 'tail')");
    const auto check = [](CVxlMetaCom& core) {
        MetaStatement statement(core);
        StoredValueCheck stored({{"a", StoredForm::Text}, {"b", StoredForm::Text}},
                                "FROM one_statement_reads ORDER BY a");
        return !RefuseStoredValueFaults(statement, stored, "Attempt to check has failed!\n") &&
               core.lastError.Find("The value of b in row 1 holds a NUL character") != -1;
    };
    const Prepared prepared = PreparedBy(check, 1);
    EXPECT_EQ(prepared.statements, 1);
    EXPECT_EQ(prepared.storedLengthReads, 0);

    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired()) << meta.lastError.str();
    statement.ReadNumbersOnly();
    TextColumn text(16);
    EXPECT_THROW(statement.Bind(1, text), std::logic_error);
    statement.Reset();
    EXPECT_NO_THROW(statement.Bind(1, text));
    EXPECT_THROW(statement.ReadNumbersOnly(), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Databases, OneStatementReadsTest, ::testing::ValuesIn(SqliteOnly()), VxlTest::DatabaseName);

}  // namespace
