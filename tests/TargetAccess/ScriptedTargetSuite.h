// The skeleton of the suites whose targets are scripted while the repository is a real test database.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "RecordingView.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetTestFixture.h"
#include "RepositoryKeyRanges.h"
#include "TestRepository.h"

namespace VxlTest {

// A target-operation suite on one repository database whose 32-bit data sources are
// answered by the scripted back end (kept in scripted): the linked operations reporting
// to a recording view, a direct connection (db) for arranging and reading rows, and
// Cleanup before and after every test, so that a run cut short leaves nothing in the
// way of the next. A suite removes its rows in Cleanup and adds the rows every test
// starts from in Arrange; the operations are linked by then, for a suite to tune them.
// A suite with a parameter adds ::testing::WithParamInterface.
class ScriptedTargetSuite : public ::testing::Test {
protected:
    explicit ScriptedTargetSuite(TestDatabase repository, const KeyRange& keys = kNoKeys)
        : repository_(TestDataSourceOf(repository)), keys_(keys) {}

    void SetUp() override {
        dispatcher = ScriptedTargets(scripted);
        UseTestRepository(repository_);
        // Made after the dispatcher is in place: handles belong to the dispatcher that made them.
        linked = std::make_unique<LinkedOperations>(view);
        operations = linked->operations.get();
        db = std::make_unique<DirectConnection>(repository_, keys_);
        Cleanup();
        Arrange();
    }
    void TearDown() override {
        linked.reset();
        if (db) {
            Cleanup();
        }
    }

    virtual void Cleanup() {}
    virtual void Arrange() {}

    // Adds the connection row (connectKey) of that database type whose data source the
    // scripted back end answers.
    void AddScriptedTarget(int connectKey, int dbType) {
        TestDataSource target = repository_;
        target.dsn = L"ScriptedDsn";
        db->Execute(TestConnectionInsert(connectKey, target, dbType, Orlevant::OdbcArchitecture::Bits32));
    }

    ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<ScopedDispatcher> dispatcher;
    RecordingView view;
    std::unique_ptr<DirectConnection> db;
    std::unique_ptr<LinkedOperations> linked;
    Orlevant::TargetAccess::TargetOperations* operations = nullptr;

private:
    const TestDataSource& repository_;
    const KeyRange keys_;
};

}  // namespace VxlTest
