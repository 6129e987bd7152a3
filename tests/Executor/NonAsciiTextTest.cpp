// Text beyond ASCII through VxlSQL: stored by a statement, read back into the output
// file and by the database's own shell, byte for byte, and reported in diagnostics.
#include "DatabaseShell.h"
#include "RepeatedText.h"
#include "RoadFixture.h"
#include "Utf8Assertion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::IsUtf8;
using VxlTest::ProcessResult;
using VxlTest::Repeated;

struct TextCase {
    const char* name;
    std::string text;
};

// The source file is UTF-8, and so are these literals.
const std::vector<TextCase>& Texts() {
    static const std::vector<TextCase> texts = {
        {"ASCII", "plain text"},
        {"Latin-1 range", "Zürich Ärger ©®"},
        {"CJK", "数据仓库"},
        {"emoji", "😀 𝄞"},
        {"one byte", "A"},
        {"two bytes", "ß"},
        {"three bytes", "€"},
        {"four bytes", "𝄞"},
        {"300 characters with umlauts", Repeated("Grüße ", 50)},
    };
    return texts;
}

// Lines as the output file and psql write them: the texts in table order.
std::string TextLines(const std::string& lineEnd) {
    std::string lines;
    for (const TextCase& c : Texts()) {
        lines += c.text + lineEnd;
    }
    return lines;
}

class NonAsciiTextTest : public VxlTest::RoadFixture {
protected:
    // The first line of the report that starts with prefix, without prefix and line end.
    static std::string ReportLine(const ProcessResult& result, const std::string& prefix) {
        const std::string& report = result.standardOutput;
        const std::size_t start = report.find(prefix);
        if (start == std::string::npos) {
            return "(no line starts with " + prefix + ") " + report;
        }
        const std::size_t end = report.find("\r\n", start);
        return report.substr(start + prefix.size(), end - start - prefix.size());
    }
};

}  // namespace

TEST_P(NonAsciiTextTest, TextsAreStoredAndReadBackByteForByte) {
    std::vector<std::string> lines = {"CREATE TABLE $TABLE$ (id INTEGER, t VARCHAR(1000))", "<EOS>",
                                      "INSERT INTO $TABLE$ VALUES"};
    for (std::size_t row = 0; row < Texts().size(); ++row) {
        lines.push_back((row == 0 ? "(" : ", (") + std::to_string(row) + ", '" + Texts()[row].text + "')");
    }
    lines.insert(lines.end(), {"<EOS>", "SELECT t FROM $TABLE$ ORDER BY id"});
    AddProcedure(kUpdateProcedure, "road_update", lines);

    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;

    const std::string select = "SELECT t FROM road_stage ORDER BY id\r\n";
    const std::string output = Output();
    const std::size_t selected = output.rfind(select);
    ASSERT_NE(selected, std::string::npos) << output;
    EXPECT_EQ(output.substr(selected + select.size()),
              TextLines("\r\n") + SelectCount(static_cast<int>(Texts().size())));
    EXPECT_EQ(VxlTest::QueryWithDatabaseShell(Source(), "SELECT t FROM road_stage ORDER BY id"), TextLines("\n"));
}

// The executor reads a message into 255 bytes: the report keeps the driver's own text
// up to the last whole character that fits. With both drivers' message heads, the
// 254th byte falls inside a character of this text. unixODBC 2.3.11 reads a narrow
// driver's message into 512 bytes and, when that cuts a character, widens every byte
// by itself: SQLite's message stays below that.
TEST_P(NonAsciiTextTest, ALongMessageIsReportedWholeUpToItsCut) {
    const std::string text = Repeated("ü€", 50) + std::string(200, 'x');
    const std::string statement =
        Postgres() ? "SELECT CAST('" + text + "' AS INTEGER)" : "SELECT * FROM \"" + text + "\"";
    const std::string message = Postgres() ? "ERROR: invalid input syntax for type integer: \"" + text + "\""
                                           : "[SQLite]no such table: " + text;
    AddProcedure(kUpdateProcedure, "road_update", {statement});

    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.exitStatus, 1);
    const std::string state = Postgres() ? "22P02" : "S1000";
    const std::string reported = ReportLine(result, "SQL Exec error. " + state + ". ");
    EXPECT_TRUE(IsUtf8(reported));
    EXPECT_EQ(message.rfind(reported, 0), 0u) << reported;
    // "€" is the longest character here: a cut leaves out at most two of its bytes.
    EXPECT_GE(reported.size(), 252u) << reported;
    EXPECT_LE(reported.size(), 254u) << reported;
}

INSTANTIATE_TEST_SUITE_P(Databases, NonAsciiTextTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);
