// repository-reads: times three repository readers on a SQLite repository of 20,000 fact tables of 8 columns each.
//
// repository-reads <testenv folder>: the folder's odbc.ini names the SQLite test data
// source (build/testenv or one of its lanes, while no test uses it). The objects
// are made with keys from 5,000,000 up and removed at the end. Prints the median of
// each reader's time over its rounds, in microseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "TestDatabases.h"
#include "TestRepository.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr int kObjects = 20000;
constexpr int kColumnsEach = 8;
constexpr int kFirstKey = 5000000;
constexpr int kRounds = 200;

template <typename Read>
double MedianMicroseconds(Read read) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (!read()) {
            std::fprintf(stderr, "a read failed\n");
            return -1;
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Remove(VxlTest::DirectConnection& db) {
    const std::string keys = std::to_string(kFirstKey) + " AND " + std::to_string(kFirstKey + kObjects * 100);
    db.Execute("DELETE FROM vx_fact_col WHERE fc_obj_key BETWEEN " + keys);
    db.Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN " + keys);
    db.Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN " + keys);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: repository-reads <testenv folder>\n");
        return 2;
    }
    const VxlTest::TestDataSource& source = VxlTest::TestDataSources().front();
    VxlTest::UseTestRepository(source);
    VxlTest::UseTestDataSources(argv[1]);
    VxlTest::DirectConnection db(source);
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
    const double columns = MedianMicroseconds([&] {
        structVxlObject object;
        object.objKey = measured;
        object.objType = 5;
        object.name = ("bench_fact_" + std::to_string(kObjects / 2)).c_str();
        structVxlColumnList list;
        return meta.GetColumnInfo(object, list) && list.count == kColumnsEach;
    });
    const double shortName = MedianMicroseconds([&] {
        int found = 0;
        return meta.FindObjectByShortName(("BF" + std::to_string(kObjects / 2)).c_str(), 5, nullptr, &found);
    });
    const double keyed = MedianMicroseconds([&] {
        CString name;
        return meta.GetObjectNameByKey(measured, name) && !name.IsEmpty();
    });
    std::printf("GetColumnInfo (8 columns)  %10.1f us\nFindObjectByShortName      %10.1f us\n"
                "GetObjectNameByKey         %10.1f us\n",
                columns, shortName, keyed);
    Remove(db);
    return 0;
}
