// repository-reads: times three repository readers on a SQLite repository of 20,000 fact tables of 8 columns each.
//
// repository-reads <folder> [32]: the folder holds an odbc.ini and odbcinst.ini naming
// the SQLite test data source as tools/testenv/testenv.sh writes them (a copy of a
// test folder, with an empty pg/data, while no test uses its database). The objects
// are made with keys from 5,000,000 up and removed at the end; with 32 the readers
// reach the repository through the i386 ODBC server, as VxlSQL's default road does.
// Prints the median of each reader's time over its rounds, on the clock and on the
// processor (of this process's reading thread), in microseconds.
#include <sql.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "OdbcClientLib/OdbcClient.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TestDatabases.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr int kObjects = 20000;
constexpr int kColumnsEach = 8;
constexpr int kFirstKey = 5000000;
constexpr int kRounds = 200;

// The processor time of the calling thread, which reads SQLite in process: on a
// machine that others share it varies far less than the time on the clock.
double ThreadMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The median time of a read on the clock and on the processor.
struct Medians {
    double clock = -1;
    double processor = -1;
};

template <typename Read>
Medians MedianMicroseconds(CVxlMetaCom& meta, Read read) {
    std::vector<double> clock;
    std::vector<double> processor;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ThreadMicroseconds();
        if (!read()) {
            std::fprintf(stderr, "a read failed: %s\n", meta.lastError.GetString());
            return {};
        }
        processor.push_back(ThreadMicroseconds() - processorStart);
        clock.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(clock.begin(), clock.end());
    std::sort(processor.begin(), processor.end());
    return {clock[clock.size() / 2], processor[processor.size() / 2]};
}

// A connection of the bench's own for making and removing the objects.
class BenchConnection {
public:
    explicit BenchConnection(const VxlTest::TestDataSource& source) {
        SQLAllocEnv(&environment_);
        SQLAllocConnect(environment_, &connection_);
        if (!SQL_SUCCEEDED(Orlevant::OdbcClient::Connect(connection_, source.dsn.c_str(), source.user.c_str(),
                                                         source.password.c_str(), Orlevant::OdbcArchitecture::Bits64,
                                                         Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))))) {
            throw std::runtime_error("no connection to " + source.name);
        }
    }
    ~BenchConnection() {
        SQLDisconnect(connection_);
        SQLFreeConnect(connection_);
        SQLFreeEnv(environment_);
    }
    BenchConnection(const BenchConnection&) = delete;
    BenchConnection& operator=(const BenchConnection&) = delete;

    void Execute(const std::string& sql) {
        SQLHSTMT statement = nullptr;
        SQLAllocStmt(connection_, &statement);
        std::string text = sql;
        const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        SQLFreeStmt(statement, SQL_DROP);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            throw std::runtime_error("failed: " + sql);
        }
    }

private:
    SQLHENV environment_ = nullptr;
    SQLHDBC connection_ = nullptr;
};

void Remove(BenchConnection& db) {
    const std::string keys = std::to_string(kFirstKey) + " AND " + std::to_string(kFirstKey + kObjects * 100);
    db.Execute("DELETE FROM vx_fact_col WHERE fc_obj_key BETWEEN " + keys);
    db.Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN " + keys);
    db.Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN " + keys);
}

}  // namespace

int main(int argc, char** argv) {
    const bool bridged = argc == 3 && std::string(argv[2]) == "32";
    if (argc != 2 && !bridged) {
        std::fprintf(stderr, "usage: repository-reads <testenv folder> [32]\n");
        return 2;
    }
    const VxlTest::TestDataSource& source = VxlTest::TestDataSources().front();
    VxlTest::UseTestDataSources(argv[1]);
    // As VxlTest::UseTestRepository points the repository core at the source.
    InitializeMetaGlobals(
        "VxlTestSqlite", "", "", "", "", "", 4,
        static_cast<int>(bridged ? Orlevant::OdbcArchitecture::Bits32 : Orlevant::OdbcArchitecture::Bits64));
    // The readers' SQL of the type 4 (Teradata's TRIM) is no SQLite; SQL Server's is.
    MetaDatabaseType = DbSqlServer;
    BenchConnection db(source);
    Remove(db);
    const std::string series = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               std::to_string(kObjects - 1) + ") ";
    const std::string key = std::to_string(kFirstKey) + " + i";
    db.Execute("BEGIN");
    db.Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) " + series + "SELECT " + key +
               ", 'bench_fact_' || i, 5 FROM n");
    db.Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_table_name, ft_short_name) " + series + "SELECT " + key +
               ", 'bench_fact_' || i, 'bf' || i FROM n");
    for (int column = 1; column <= kColumnsEach; ++column) {
        db.Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_order, fc_data_type) " + series +
                   "SELECT " + std::to_string(kFirstKey) + " + i * " + std::to_string(kColumnsEach) + " + " +
                   std::to_string(column) + ", " + key + ", 'column_" + std::to_string(column) + "', " +
                   std::to_string(column) + ", 'integer' FROM n");
    }
    db.Execute("COMMIT");

    CVxlMetaCom meta;
    const int measured = kFirstKey + kObjects / 2;
    const Medians columns = MedianMicroseconds(meta, [&] {
        structVxlObject object;
        object.objKey = measured;
        object.objType = 5;
        object.name = ("bench_fact_" + std::to_string(kObjects / 2)).c_str();
        structVxlColumnList list;
        list.objKey = measured;
        list.objType = 5;
        if (!meta.GetColumnInfo(object, list) || list.count != kColumnsEach) {
            std::fprintf(stderr, "%d columns\n", list.count);
            return false;
        }
        return true;
    });
    const Medians shortName = MedianMicroseconds(meta, [&] {
        int found = 0;
        return meta.FindObjectByShortName(("BF" + std::to_string(kObjects / 2)).c_str(), 5, nullptr, &found);
    });
    const Medians keyed = MedianMicroseconds(meta, [&] {
        CString name;
        return meta.GetObjectNameByKey(measured, name) && !name.IsEmpty();
    });
    std::printf("                           clock (us)  processor (us)\n"
                "GetColumnInfo (8 columns)  %10.1f  %14.1f\nFindObjectByShortName      %10.1f  %14.1f\n"
                "GetObjectNameByKey         %10.1f  %14.1f\n",
                columns.clock, columns.processor, shortName.clock, shortName.processor, keyed.clock,
                keyed.processor);
    Remove(db);
    return 0;
}
