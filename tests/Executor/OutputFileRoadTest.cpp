// The output file on the road: while a statement runs, the file already holds
// every line written before it, and the run goes on writing only to the file it created.
#include "RoadFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// Line ends spelled out, so that a file's text read back as one value is one line.
std::string Visible(const std::string& text) {
    std::string visible;
    for (const char ch : text) {
        visible += ch == '\r' ? std::string("CR") : ch == '\n' ? std::string("LF") : std::string(1, ch);
    }
    return visible;
}

using OutputFileRoadTest = VxlTest::RoadFixture;

// The second statement reads the file on the database server (as its own user),
// so what it sees is what had reached the file when it ran.
TEST_P(OutputFileRoadTest, ARunningStatementSeesEveryLineWrittenBeforeIt) {
    std::filesystem::permissions(work.path(), std::filesystem::perms::all);
    const std::string reading =
        "SELECT replace(replace(pg_read_file('" + OutputPath() + "'), chr(13), 'CR'), chr(10), 'LF') AS seen";
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS a", "<EOS>", reading});
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    const std::string beforeReading = "SELECT 1 AS a\r\n<EOS>\r\n1\r\n" + SelectCount(1) + reading + "\r\n";
    EXPECT_EQ(Output(), beforeReading + Visible(beforeReading) + "\r\n" + SelectCount(1));
}

// Another program removes the file, or renames a file of its own over it, while a
// statement runs; here the database server does it on the statement's order, as
// its own user, once it has read the statement's one row. The run fails as the
// file is reopened for that statement's row count, leaves whatever has the name
// now as it is, and runs nothing after that statement.
TEST_P(OutputFileRoadTest, AFileRemovedOrReplacedWhileAStatementRunsEndsTheRun) {
    std::filesystem::permissions(work.path(), std::filesystem::perms::all);
    const std::string foreign = (work / "foreign.dat").string();
    struct Case {
        const char* name;
        std::string command;
        std::string reason;
        bool replaced;
    };
    const Case cases[] = {
        {"removed", "rm " + OutputPath(), "No such file or directory", false},
        {"replaced", "mv " + foreign + " " + OutputPath(), "Replaced by another file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxlTest::WriteFileBytes(foreign, "foreign rows\r\n");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update",
                     {"SELECT 1 AS a", "<EOS>", "COPY (SELECT 1) TO PROGRAM 'cat >/dev/null; " + c.command + "'",
                      "<EOS>", "CREATE TABLE road_stage (a INT)"});
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        EXPECT_EQ(result.standardOutput.rfind("-2\r\nAn attempt to open the output file " + OutputPath() +
                                                  " has failed. " + c.reason + "\r\n",
                                              0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(std::filesystem::exists(OutputPath()), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(Output(), "foreign rows\r\n");
        }
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM pg_class WHERE relname = 'road_stage'"), "0");
    }
}

// A named pipe that a statement writes a large value into while the run fetches
// its rows: the writer blocks once the pipe is full, so the test acts at a moment
// the statement cannot pass until the test lets it.
class PausingPipe {
public:
    explicit PausingPipe(const std::filesystem::path& path) : path_(path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
        // The database server writes it as its own user.
        using std::filesystem::perms;
        std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read |
                                               perms::group_write | perms::others_read | perms::others_write);
        // Held open from before the run, so that the writer's open does not wait.
        reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(reader_, 0);
    }
    ~PausingPipe() {
        ::close(reader_);
        std::filesystem::remove(path_);
    }
    PausingPipe(const PausingPipe&) = delete;
    PausingPipe& operator=(const PausingPipe&) = delete;

    // Once the writer has begun, runs action and then reads the pipe empty, which
    // lets the writer go on; returns whether the writer came before finished.
    bool ActWhileWriterWaits(const std::function<void()>& action, const std::atomic<bool>& finished) const {
        bool acted = false;
        pollfd watched{reader_, POLLIN, 0};
        while (!finished) {
            watched.revents = 0;
            if (::poll(&watched, 1, 20) <= 0 || (watched.revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            if (!acted && (watched.revents & POLLIN) != 0) {
                action();
                acted = true;
            }
            char block[65536];
            if (::read(reader_, block, sizeof block) == 0) {
                break;  // the writer has closed its end
            }
        }
        return acted;
    }

    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
    int reader_ = -1;
};

// The output file is lost while a statement's rows are written: removed, renamed
// over by a file of another program, or gone with its folder. The statement writes
// its third row's value into a named pipe while the run fetches its rows (SQLite
// read a row at a time, PostgreSQL through a server-side cursor, whose second
// batch makes the 10,001st row), and the test takes the file away while the
// statement waits there. No statement runs after the loss, and a loss during the
// last statement's rows fails the run as well.
class OutputLossRoadTest : public VxlTest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        std::filesystem::permissions(work.path(), std::filesystem::perms::all);
        db->Execute("UPDATE vx_dbc_connect SET dc_odbc_source = '" +
                    std::string(Postgres() ? "VxlTestPostgresCursor" : "VxlTestSqliteStep") +
                    "' WHERE dc_obj_key = " + std::to_string(VxlTest::kConnection));
        if (Postgres()) {
            db->Execute("CREATE OR REPLACE FUNCTION road_pause(pipe TEXT) RETURNS INT LANGUAGE plpgsql AS $$ BEGIN "
                        "EXECUTE format('COPY (SELECT repeat(''x'', 1048576)) TO %L', pipe); RETURN 1; END $$");
        }
    }
    void TearDown() override {
        db->Execute("DROP TABLE IF EXISTS road_paused");
        if (Postgres()) {
            db->Execute("DROP FUNCTION IF EXISTS road_pause(TEXT)");
        }
        RoadFixture::TearDown();
    }

    std::string PausingSelect(const std::string& pipe) const {
        return Postgres() ? "SELECT g, CASE WHEN g > 10000 THEN road_pause('" + pipe +
                                "') END AS paused FROM generate_series(1, 10001) g"
                          : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT i, "
                            "CASE WHEN i = 3 THEN blob_export(zeroblob(1048576), '" +
                                pipe + "') END AS paused FROM n";
    }

    // Runs the procedure, writing to output, and acts once the pausing statement waits.
    ProcessResult RunPausedBy(const PausingPipe& pipe, const std::function<void()>& act,
                              const std::filesystem::path& output) {
        std::atomic<bool> finished = false;
        bool acted = false;
        std::thread actor([&] { acted = pipe.ActWhileWriterWaits(act, finished); });
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, output.string());
        finished = true;
        actor.join();
        EXPECT_TRUE(acted) << "the statement never paused: " << result.standardOutput;
        return result;
    }

    // No tables, procedure or output file of an earlier run.
    void ClearRun(const std::filesystem::path& output) {
        db->Execute("DROP TABLE IF EXISTS road_stage");
        db->Execute("DROP TABLE IF EXISTS road_paused");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = " + std::to_string(kUpdateProcedure));
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = " + std::to_string(kUpdateProcedure));
        std::filesystem::remove(output);
    }

    std::string StageTableCount() const {
        return db->Scalar(Postgres() ? "SELECT count(*) FROM pg_class WHERE relname = 'road_stage'"
                                     : "SELECT count(*) FROM sqlite_master WHERE name = 'road_stage'")
            .value_or("");
    }
};

TEST_P(OutputLossRoadTest, OutputLostWhileRowsAreWrittenFailsTheRun) {
    const auto folder = work / "out";
    const auto output = folder / "out.dat";
    const auto foreign = work / "foreign.dat";
    struct Case {
        const char* name;
        std::function<void()> lose;
        std::string reason;
        bool foreignAtTheName;
    };
    const Case cases[] = {
        {"removed", [&] { std::filesystem::remove(output); }, "No such file or directory", false},
        {"renamed over", [&] { std::filesystem::rename(foreign, output); }, "Replaced by another file", true},
        {"folder renamed", [&] { std::filesystem::rename(folder, work / "moved"); }, "No such file or directory",
         false},
    };
    // Where the pausing statement stands in the block: "@" is its place.
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } moments[] = {
        {"statement before another", {"@", "<EOS>", "CREATE TABLE road_stage (a INT)"}},
        {"last statement", {"@"}},
        {"last statement, behind a separator on its line", {"SELECT 1 AS a <EOS> @"}},
    };
    for (const auto& moment : moments) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + moment.name);
            std::filesystem::remove_all(work / "moved");
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            VxlTest::WriteFileBytes(foreign, "foreign rows\r\n");
            db->Execute("DROP TABLE IF EXISTS road_stage");
            db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = " + std::to_string(kUpdateProcedure));
            db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = " + std::to_string(kUpdateProcedure));
            const PausingPipe pipe(work / "pause.pipe");
            std::vector<std::string> lines = moment.lines;
            for (std::string& line : lines) {
                if (const size_t place = line.find('@'); place != std::string::npos) {
                    line.replace(place, 1, PausingSelect(pipe.Path()));
                }
            }
            AddProcedure(kUpdateProcedure, "road_update", lines);
            const ProcessResult result = RunPausedBy(pipe, c.lose, output);
            EXPECT_EQ(result.standardOutput.rfind("-2\r\nAn attempt to write the output file " + output.string() +
                                                      " has failed. " + c.reason + "\r\n",
                                                  0),
                      0u)
                << result.standardOutput;
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(StageTableCount(), "0");
            EXPECT_EQ(std::filesystem::exists(output), c.foreignAtTheName);
            if (c.foreignAtTheName) {
                EXPECT_EQ(VxlTest::ReadFileBytes(output), "foreign rows\r\n");
            }
        }
    }
}

// Another program cuts the output file short (truncate, a shell's ">") or writes to
// it while the run goes on: while a statement's rows are written (the pausing
// select), or between two statements (one that pauses as it executes, with the
// file closed). It may also write over the file and leave its length as it was: a
// few bytes overwritten in place (as "dd conv=notrunc" does), or a file of the same
// length copied over it (as "cp" does, through the same file). The file keeps its
// name, but the lines the run wrote are lost or mixed with other text: the run
// fails with what happened, and nothing after the statement runs.
TEST_P(OutputLossRoadTest, OutputCutShortOrWrittenToFailsTheRun) {
    const auto output = work / "out.dat";
    // A file system that keeps its times by the kernel's clock tick (before Linux 6.13)
    // gives a write in the tick of the run's own last close the same times: another
    // program's write comes once the clock has moved past that close.
    const auto afterTheRunsLastChange = [&] {
        const auto probe = work / "clock.probe";
        for (int tries = 0; tries < 1000; ++tries) {
            std::filesystem::remove(probe);
            ::close(::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            if (std::filesystem::last_write_time(probe) > std::filesystem::last_write_time(output)) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const auto overwrite = [&](bool truncating, bool wholeFile) {
        afterTheRunsLastChange();
        const std::uintmax_t length = std::filesystem::file_size(output);
        const std::string foreign(wholeFile ? length : 4, 'F');
        const int file = ::open(output.c_str(), O_WRONLY | O_CLOEXEC | (truncating ? O_TRUNC : 0));
        ASSERT_GE(file, 0);
        EXPECT_EQ(::write(file, foreign.data(), foreign.size()), static_cast<ssize_t>(foreign.size()));
        ::close(file);
        ASSERT_EQ(std::filesystem::file_size(output), length);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string reason;
        // Seen by the file's times, which the run's own writes of rows after it
        // would hide: only while the run has the file closed.
        bool lengthKept;
    };
    const Case cases[] = {
        {"emptied", [&] { std::filesystem::resize_file(output, 0); }, "Cut short by another program: ", false},
        {"cut short", [&] { std::filesystem::resize_file(output, std::filesystem::file_size(output) / 2); },
         "Cut short by another program: ", false},
        {"written to",
         [&] {
             const int file = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             ASSERT_GE(file, 0);
             EXPECT_EQ(::write(file, "foreign rows\r\n", 14), 14);
             ::close(file);
         },
         "Written to by another program: ", false},
        {"a few bytes overwritten in place", [&] { overwrite(false, false); }, "Written to by another program: ",
         true},
        {"the whole file overwritten in place", [&] { overwrite(false, true); }, "Written to by another program: ",
         true},
        {"a file of the same length copied over it", [&] { overwrite(true, true); },
         "Written to by another program: ", true},
    };
    // "@" is the pausing statement's place.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool rows;  // the pause comes while the statement's rows are written
    } moments[] = {
        {"rows of a statement before another", {"SELECT 1 AS a", "<EOS>", "@", "<EOS>", "CREATE TABLE road_stage (a INT)"}, true},
        {"rows of the last statement", {"SELECT 1 AS a", "<EOS>", "@"}, true},
        {"between statements", {"SELECT 1 AS a", "<EOS>", "@", "<EOS>", "CREATE TABLE road_stage (a INT)"}, false},
        {"during the last statement, before the last close", {"SELECT 1 AS a", "<EOS>", "@"}, false},
    };
    for (const auto& moment : moments) {
        for (const Case& c : cases) {
            if (c.lengthKept && moment.rows) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + ", " + moment.name);
            ClearRun(output);
            const PausingPipe pipe(work / "pause.pipe");
            const std::string pausing = PausingSelect(pipe.Path());
            std::vector<std::string> lines = moment.lines;
            for (std::string& line : lines) {
                if (line == "@") {
                    // Without rows, the statement pauses as it executes, the file closed.
                    line = moment.rows ? pausing : "CREATE TABLE road_paused AS " + pausing;
                }
            }
            AddProcedure(kUpdateProcedure, "road_update", lines);
            const ProcessResult result = RunPausedBy(pipe, c.change, output);
            EXPECT_EQ(result.standardOutput.rfind("-2\r\nAn attempt to write the output file " + output.string() +
                                                      " has failed. " + c.reason,
                                                  0),
                      0u)
                << result.standardOutput;
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(StageTableCount(), "0");
        }
    }
}

// A change of the file's status alone is no write: its mode, a hard link made to it
// (a backup by links) or its access time, while a statement executes and the file
// is closed. The run goes on and reports success.
TEST_P(OutputLossRoadTest, StatusChangeOfTheOutputFileKeepsTheRun) {
    const auto output = work / "out.dat";
    const auto backup = work / "backup.dat";
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"mode", [&] { std::filesystem::permissions(output, std::filesystem::perms::group_read,
                                                    std::filesystem::perm_options::add); }},
        {"hard link", [&] { std::filesystem::create_hard_link(output, backup); }},
        {"access time", [&] {
             const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
             EXPECT_EQ(::utimensat(AT_FDCWD, output.c_str(), times, 0), 0);
         }},
    };
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string stageTables;  // road_stage made after the pausing statement
    } moments[] = {
        {"between statements", {"SELECT 1 AS a", "<EOS>", "@", "<EOS>", "CREATE TABLE road_stage (a INT)"}, "1"},
        {"during the last statement", {"SELECT 1 AS a", "<EOS>", "@"}, "0"},
    };
    for (const auto& moment : moments) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + moment.name);
            ClearRun(output);
            std::filesystem::remove(backup);
            const PausingPipe pipe(work / "pause.pipe");
            std::vector<std::string> lines = moment.lines;
            for (std::string& line : lines) {
                if (line == "@") {
                    line = "CREATE TABLE road_paused AS " + PausingSelect(pipe.Path());
                }
            }
            AddProcedure(kUpdateProcedure, "road_update", lines);
            const ProcessResult result = RunPausedBy(pipe, c.change, output);
            EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput;
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(StageTableCount(), moment.stageTables);
        }
    }
    std::filesystem::remove(backup);
}

INSTANTIATE_TEST_SUITE_P(Databases, OutputLossRoadTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

INSTANTIATE_TEST_SUITE_P(Databases, OutputFileRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace
