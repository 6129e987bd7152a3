// The skeleton every suite over the test repository shares.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RepositoryKeyRanges.h"
#include "TestRepository.h"

namespace VxlTest {

// A suite run on each test database: the repository core pointed at the parameter's
// database, a direct connection (db) for arranging and reading rows with the suite's
// keys (RepositoryKeyRanges.h), and Cleanup before and after every test, so that a
// run cut short leaves nothing in the way of the next. A suite removes its rows in
// Cleanup and adds the rows every test starts from in Arrange.
class RepositorySuite : public ::testing::TestWithParam<TestDataSource> {
protected:
    explicit RepositorySuite(const KeyRange& keys = kNoKeys) : suiteKeys(keys) {}

    void SetUp() override {
        UseTestRepository(GetParam());
        db = std::make_unique<DirectConnection>(GetParam(), suiteKeys);
        Cleanup();
        Arrange();
    }
    void TearDown() override {
        if (db) {
            Cleanup();
        }
    }

    virtual void Cleanup() {}
    virtual void Arrange() {}

    bool IsPostgreSql() const { return GetParam().database == TestDatabase::PostgreSql; }

    const KeyRange suiteKeys;
    std::unique_ptr<DirectConnection> db;
};

// The suite's parameter in test names: "Sqlite" or "PostgreSql".
inline std::string DatabaseName(const ::testing::TestParamInfo<TestDataSource>& parameter) {
    return DataSourceName(parameter.param);
}

}  // namespace VxlTest
