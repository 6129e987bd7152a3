// A repository core over the scripted back end, for failures no test database gives on demand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "_COMMON/MetaGlobals.h"

namespace VxlTest {

// What the repository reports when the query of a reader named "probe" cannot run or its row cannot be read.
inline const CString kProbeFindMessage = "Attempt to find probe has failed!\n";
inline const CString kProbeReadMessage = "Attempt to read probe has failed!\n";

// A SQL Server repository with the schema prefix "dbo.". Answers may be arranged on
// scripted before or after SetUp; the back end stays in place until TearDown.
class ScriptedRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backEnd = std::make_unique<ScriptedBackEnd>();
        scripted = backEnd.get();
        dispatcher = std::make_unique<ScopedDispatcher>(BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", DbSqlServer, 1);
        meta = std::make_unique<CVxlMetaCom>();
    }
    void TearDown() override {
        meta.reset();
        MetaIdentifierUser.Empty();
    }

    // The recorded SQL texts that contain part, in order.
    std::vector<std::string> RecordedSqlContaining(const std::string& part) const {
        return Containing(scripted->RecordedSql(), part);
    }
    // RecordedSqlContaining with the values bound for each text, as WithParameters writes them.
    std::vector<std::string> RecordedSqlWithParametersContaining(const std::string& part) const {
        return Containing(scripted->RecordedSqlWithParameters(), part);
    }

    static std::vector<std::string> Containing(const std::vector<std::string>& texts, const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& sql : texts) {
            if (sql.find(part) != std::string::npos) {
                found.push_back(sql);
            }
        }
        return found;
    }

    ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<ScopedDispatcher> dispatcher;
    std::unique_ptr<CVxlMetaCom> meta;
};

}  // namespace VxlTest
