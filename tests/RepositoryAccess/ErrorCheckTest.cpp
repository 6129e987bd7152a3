// The central check after every repository call: what counts as failure, the texts it leaves, the error row.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "RepositoryAccess/MetaStatement.h"
#include "ScriptedRepositoryFixture.h"

namespace {

// Drives the check that follows a repository call against a scripted driver, so that return codes,
// SQL states and messages can be chosen freely. SetUp ties an answer to a fragment of the SQL
// text; Check runs a statement on a slot and passes its result to Failed. The tests then look at
// what this left on meta (lastError, sqlState, nativeError, the slot's use) and at the recorded
// SQL, where a failure shows up as a VxWrkError call.
const CString kMessage = "Attempt to read Procedure info has failed!\n";

// Each character is two bytes in UTF-8, so the text is 2 * count bytes long and can be cut in the
// middle of a character.
std::string Umlauts(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\xC3\xBC";
    }
    return text;
}

class ErrorCheckTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // Each answer is picked by a fragment of the statement's text, so a test chooses its failure
    // by the SQL it runs.
    void SetUp() override {
        ScriptedRepositoryTest::SetUp();
        scripted->AnswerSqlContaining("missing_table", {SQL_ERROR, {}, -1, "42S02", 208, "no such table"});
        scripted->AnswerSqlContaining("native_100", {SQL_ERROR, {}, -1, "01000", 100, "nothing found"});
        scripted->AnswerSqlContaining("long_message", {SQL_ERROR, {}, -1, "HY000", 1, "ab" + Umlauts(300)});
        meta->logCallback = [this](const char* text, int level) { logged.push_back({text, level}); };
    }

    // Runs sql on a fresh slot and checks its result, or the given one instead; the
    // check's result.
    bool Check(const char* sql, const MetaCheck& check, std::optional<SQLRETURN> instead = std::nullopt) {
        MetaStatement statement(*meta);
        EXPECT_TRUE(statement.Acquired());
        slot = statement.Slot();
        const SQLRETURN rc = statement.ExecuteUnchecked(sql);
        return statement.Failed(instead.value_or(rc), kMessage, check);
    }

    // Counts the attempts sent to the driver, including those that the driver answered with an
    // error.
    size_t ErrorRows() const {
        const auto sql = scripted->RecordedSql();
        return static_cast<size_t>(std::count_if(sql.begin(), sql.end(), [](const std::string& text) {
            return text.find("VxWrkError(") != std::string::npos;
        }));
    }

    struct Logged {
        std::string text;
        int level;
    };
    std::vector<Logged> logged;
    int slot = -1;
};

}  // namespace

TEST_F(ErrorCheckTest, WhatCountsAsFailure) {
    struct Case {
        const char* name;
        SQLRETURN rc;
        MetaCheck check;
        bool failed;
    };
    const Case cases[] = {
        {"success", SQL_SUCCESS, {}, false},
        {"information counted as success", SQL_SUCCESS_WITH_INFO, {}, false},
        {"information without the flag", SQL_SUCCESS_WITH_INFO, {.infoIsSuccess = false}, true},
        {"no data passed to the check", SQL_NO_DATA, {}, true},
        {"error", SQL_ERROR, {}, true},
        {"error with the check disabled", SQL_ERROR, {.enabled = false}, false},
    };
    for (const auto& c : cases) {
        // Stale values are planted first: a call that passes has to clear both the state and the
        // error text, and one that fails has to replace the text.
        std::strcpy(meta->sqlState, "XXXXX");
        meta->lastError = "left over";
        EXPECT_EQ(Check("SELECT 1", c.check, c.rc), c.failed) << c.name;
        // The return code is recorded whatever the verdict: with the check disabled, retCode is
        // still SQL_ERROR while lastError stays empty.
        EXPECT_EQ(meta->retCode, c.rc) << c.name;
        EXPECT_EQ(meta->lastCaption, "SELECT 1") << c.name;
        EXPECT_EQ(meta->lastError, c.failed ? kMessage : CString()) << c.name;
        if (!c.failed) {
            EXPECT_STREQ(meta->sqlState, "") << c.name;
        }
    }
}

TEST_F(ErrorCheckTest, DriverTextAppendedAfterOneBlank) {
    EXPECT_TRUE(Check("SELECT * FROM missing_table", {.appendDriverText = true}));
    // The message keeps its own line break, so the blank comes after it and the driver's text
    // starts the next line.
    EXPECT_EQ(meta->lastError.str(), kMessage.str() + " no such table");
    EXPECT_STREQ(meta->sqlState, "42S02");
    EXPECT_EQ(meta->nativeError, 208);
    EXPECT_FALSE(meta->stmtInUse[slot]) << "released on error";
    // One error row, with the caller's message and the native code.
    EXPECT_EQ(ErrorRows(), 1u);
    const auto sql = scripted->RecordedSqlWithParameters();
    // The row is the last statement sent. It carries the caller's message and the driver's text as
    // separate values, not the joined text of lastError.
    EXPECT_NE(sql.back().find("[Attempt to read Procedure info has failed!\n] [208] [no such table]"),
              std::string::npos)
        << sql.back();
}

TEST_F(ErrorCheckTest, Native100IsNoFailureAndKeepsTheSlot) {
    // Not run through Check, because the slot has to be looked at while its statement is still
    // alive.
    MetaStatement statement(*meta);
    ASSERT_TRUE(statement.Acquired());
    // The driver answers SQL_ERROR here; with the flag set, native code 100 alone turns that into
    // success. The code stays readable in nativeError, but no error row is written.
    EXPECT_TRUE(statement.Execute("SELECT native_100", kMessage, {.ignoreNative100 = true}));
    EXPECT_TRUE(meta->lastError.IsEmpty());
    EXPECT_EQ(meta->nativeError, 100);
    EXPECT_TRUE(meta->stmtInUse[statement.Slot()]);
    EXPECT_EQ(ErrorRows(), 0u);
}

TEST_F(ErrorCheckTest, FailingErrorRowIsNotRetriedButReported) {
    // Writing the error row is itself a repository call with its own check, so its failure could
    // start another row, and so on. The nested failure goes to logCallback instead.
    scripted->AnswerSqlContaining("VxWrkError", {SQL_ERROR, {}, -1, "42000", 2812, "no procedure"});
    EXPECT_TRUE(Check("SELECT * FROM missing_table", {}));
    EXPECT_EQ(ErrorRows(), 1u) << "the failing row is written once, never again from inside its own check";
    // The depth has to be back at 0, or later failures would still look nested.
    EXPECT_EQ(meta->errorLogDepth, 0);
    // The caller still sees its own failure.
    EXPECT_EQ(meta->lastError, kMessage);
    // The state is that of the first failure, 42S02, not the 42000 of the failed error row.
    EXPECT_STREQ(meta->sqlState, "42S02");
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front().text, "Recursion error in error logging. Please contact support.");
    EXPECT_EQ(logged.front().level, 2);
}

// The driver's message fills the 512-byte buffer and is cut there: never inside a character.
TEST_F(ErrorCheckTest, LongDriverMessageEndsOnACharacterBoundary) {
    EXPECT_TRUE(Check("SELECT long_message", {.appendDriverText = true}));
    // With the terminator, 511 bytes are left for text. "ab" and 254 umlauts take 2 + 508 = 510;
    // the next one needs two bytes where one is left, so it is dropped whole.
    EXPECT_EQ(meta->lastError.str(), kMessage.str() + " ab" + Umlauts(254));
}
