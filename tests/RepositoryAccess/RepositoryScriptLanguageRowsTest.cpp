// The script languages of a real repository, read through the row source over a repository statement.
#include "RepositoryAccess/RepositoryScriptLanguageRows.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "RepositorySuite.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr VxlTest::KeyRange kRepositoryScriptLanguageRowsKeys =
    VxlTest::RepositoryKeys("RepositoryScriptLanguageRowsTest");

class RepositoryScriptLanguageRowsTest : public VxlTest::RepositorySuite {
protected:
    RepositoryScriptLanguageRowsTest() : RepositorySuite(kRepositoryScriptLanguageRowsKeys) {}

    void TearDown() override {
        MetaSchema = "";
        RepositorySuite::TearDown();
    }
    void Cleanup() override { db->Execute("DELETE FROM vx_script_language WHERE sl_key BETWEEN @0 AND @9"); }

    // The user-defined languages of the test's key range, by key.
    static std::map<int, std::string> OwnLanguages(const Orlevant::ScriptLanguageSet& languages) {
        std::map<int, std::string> own;
        for (const OperationType& language : languages) {
            if (language.IsUserDefined() && language.key >= kRepositoryScriptLanguageRowsKeys.Key(0) &&
                language.key <= kRepositoryScriptLanguageRowsKeys.Key(9)) {
                own[language.key] = language.name.str();
            }
        }
        return own;
    }

    CVxlMetaCom meta;
};

TEST_P(RepositoryScriptLanguageRowsTest, TheRepositoryRowsJoinTheBuiltInLanguages) {
    // A name in several scripts, a name of the column's full width, and no name.
    const std::string wide(64, 'w');
    db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (@1, 'Python'), (@2, 'Größe 表'), "
                "(@3, '" + wide + "'), (@4, NULL)");
    RepositoryScriptLanguageRows rows(meta);
    const Orlevant::ScriptLanguageSet languages = Orlevant::GetAllScriptLanguages(rows);
    EXPECT_EQ(OwnLanguages(languages),
              (std::map<int, std::string>{{kRepositoryScriptLanguageRowsKeys.Key(1), "Python"},
                                          {kRepositoryScriptLanguageRowsKeys.Key(2), "Größe 表"},
                                          {kRepositoryScriptLanguageRowsKeys.Key(3), wide},
                                          {kRepositoryScriptLanguageRowsKeys.Key(4), ""}}));
    for (const OperationType& builtIn : AllOperationTypes) {
        EXPECT_TRUE(languages.contains(builtIn)) << builtIn.GetDisplayName().str();
    }
}

// A name longer than its field is refused with the rows rather than taken cut or
// past its field. Only SQLite stores one.
TEST_P(RepositoryScriptLanguageRowsTest, ANameLongerThanItsFieldIsRefused) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no name longer than its column";
    }
    // Past the field and past what the bound buffer takes.
    for (const int length : {65, 200}) {
        Cleanup();
        db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (@5, '" +
                    std::string(static_cast<size_t>(length), 'w') + "')");
        RepositoryScriptLanguageRows rows(meta);
        try {
            Orlevant::GetAllScriptLanguages(rows);
            ADD_FAILURE() << length << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "The name of script language " +
                                                     std::to_string(kRepositoryScriptLanguageRowsKeys.Key(5)) +
                                                     " is too long; maximum allowed length is 64.")
                << length;
        }
    }
}

// A name holding a NUL, at which the SQLite driver hands it on cut, fails the rows
// rather than joining the languages cut. Only SQLite stores one.
TEST_P(RepositoryScriptLanguageRowsTest, ANameHoldingANulIsRefused) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (@5, 'Python'), (@6, 'Py' || char(0) || "
                "'thon')");
    RepositoryScriptLanguageRows rows(meta);
    try {
        Orlevant::GetAllScriptLanguages(rows);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("The value of sl_name in row "), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(" holds a NUL character; it is never used cut."), std::string::npos)
            << error.what();
    }
}

TEST_P(RepositoryScriptLanguageRowsTest, AFailedQueryIsReportedNotTakenForNoLanguages) {
    MetaSchema = "no_such_schema.";
    RepositoryScriptLanguageRows rows(meta);
    try {
        Orlevant::GetAllScriptLanguages(rows);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Attempt to read the script languages has failed!"), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, RepositoryScriptLanguageRowsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
