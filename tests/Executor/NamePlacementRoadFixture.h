// The names road's fixture: the stage table's name, its target's schema and a
// referenced object's schema changed by the test, with the run's success or refusal
// explained.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TokenValueRoadFixture.h"

namespace VxlTest {

inline const std::string kRefused = " holds ";
inline const std::string kNeverPut = "; it is never put into a statement.";
// A text in which a statement ends inside quotes takes no name.
inline const std::string kNoText = " is never put into a text in which ";

class NamePlacementRoadTest : public TokenValueRoadTest {
protected:
    // The repository changes that give the stage table's name, its target's schema or
    // the referenced object's schema the value.
    std::string NameChange(const std::string& value) const {
        return "UPDATE vx_obj_object SET oo_name = " + Enclosed(value, '\'') + kStageRow;
    }
    std::string SchemaChange(const std::string& value) const {
        return "UPDATE vx_dbc_target SET dt_schema = " + Enclosed(value, '\'') + kTargetRow;
    }
    // The repository change that makes value the owner of the stage table's target ($OWNER$).
    std::string OwnerChange(const std::string& value) const {
        return "UPDATE vx_dbc_target SET dt_tgt_attributes = " + Enclosed("TGTOWNER=" + value + ";", '\'') + kTargetRow;
    }
    // An object of a target of its own, named "road_ref", whose schema is value.
    std::vector<std::string> ReferencedSchema(const std::string& value) const {
        return {"INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) VALUES (" +
                    std::to_string(kReferencedTarget) + ", " + std::to_string(kConnection) +
                    ", 'referenced', 'refdb', " + Enclosed(value, '\'') + ")",
                "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" + kReferenced +
                    ", 'road_ref', " + std::to_string(static_cast<int>(ObjectType::LoadTable)) + ", " +
                    std::to_string(kReferencedTarget) + ")",
                "INSERT INTO vx_load_tab (lt_obj_key) VALUES (" + kReferenced + ")"};
    }

    bool TableExists(const std::string& table) {
        const std::string literal = Enclosed(table, '\'');
        return db->Scalar(Postgres() ? "SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = " +
                                           literal
                                     : "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = " +
                                           literal) != "0";
    }

    // The run succeeded, or was refused before it ran anything with a reason that
    // starts "<what> holds "; explains a failure.
    ::testing::AssertionResult Succeeded(const ProcessResult& result) {
        if (result.standardOutput == Success("road_update") && result.exitStatus == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "not a success: exit " << result.exitStatus << ", report "
                                             << result.standardOutput << result.standardError;
    }
    ::testing::AssertionResult Refused(const ProcessResult& result) {
        const std::string report = "-2\r\nUnable to substitute the variables of procedure road_update. ";
        const std::string& out = result.standardOutput;
        const bool reason = (out.find(kRefused) != std::string::npos && out.find(kNeverPut + "\r\n") != std::string::npos) ||
                            out.find(kNoText) != std::string::npos;
        if (out.rfind(report, 0) == 0 && reason && result.exitStatus == 1 && !std::filesystem::exists(OutputPath())) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "not refused: exit " << result.exitStatus << ", report " << out
                                             << result.standardError;
    }
};

// The SQLite roads: SQLite reads brackets and back quotes as name quotes.
class BracketNameRoadTest : public NamePlacementRoadTest {};

// The PostgreSQL roads: the target's type is Greenplum's, read by PostgreSQL's own rules.
class PostgresQuotingRoadTest : public NamePlacementRoadTest {
protected:
    // Run() sets the fixture up afresh, so the note table outlives it and the test drops it.
    void CreateNote() {
        DropTable("note");
        db->Execute("CREATE TABLE note (t TEXT)");
    }
};

inline std::string Holds(const std::string& what, const std::string& fault) { return what + kRefused + fault + kNeverPut; }

// The refusal of a name that the text around $TABLE$ makes an identifier of bytes on
// the PostgreSQL roads, typed Greenplum.
inline std::string TooLongAround(const std::string& what, int bytes) {
    return Holds(what, "a name of " + std::to_string(bytes) +
                           " bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it");
}

// The same inside text that may run as code, with what the refusal tells to write instead.
inline std::string TooLongInCode(const std::string& what, int bytes) {
    return Holds(what, "a name of " + std::to_string(bytes) +
                           " bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ makes it: write "
                           "$TABLE$ in code outside literals and bodies, or keep the text joined to it within the limit");
}

// What a refusal tells to write where a name that needs quotes stands in a literal,
// comment or body, in which the quoted form would be refused again.
inline std::string NeverIn(const std::string& where, bool postgres) {
    return " (a name that needs quotes never stands in " + where +
           ", which may be run as code: write it as a whole quoted name in code, \"$TABLE$\"" +
           (postgres ? ", or the database's own quote_ident() or format('%I') of a catalog value)" : ")");
}

}  // namespace VxlTest
