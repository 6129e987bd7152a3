// The repository core's QRA operations against the stand-in service, with settings and secret from a real repository.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostileQraPeers.h"
#include "QraRepositoryRows.h"
#include "RepositorySuite.h"
#include "RepositoryAccess/ConnectorAttributes.h"
#include "RepositoryAccess/QraJobRowCount.h"
#include "Services/QraClient.h"

namespace {

using Orlevant::Testing::ScriptedReply;
using Orlevant::Testing::StandInQraService;
using Orlevant::Testing::TaskStep;

constexpr VxlTest::KeyRange kQraOperationsKeys = VxlTest::RepositoryKeys("QraOperationsTest");

// The same keys that "@1" and "@2" stand for in SQL texts and in Fill.
constexpr int kQraOperationsConnection = kQraOperationsKeys.Key(1);
constexpr int kQraOperationsObject = kQraOperationsKeys.Key(2);

// Sets nothing but the body, so the reply keeps the defaults of ScriptedReply for everything else.
ScriptedReply Statements(const std::string& body) {
    ScriptedReply reply;
    reply.body = body;
    return reply;
}

// The braces hold two iterators, which select the vector's range constructor and convert each text
// to a CString. The texts are copied before the call returns, so arguments may come from temporary
// strings.
std::vector<CString> QraOperationsTexts(std::initializer_list<const char*> texts) {
    return {texts.begin(), texts.end()};
}

class QraOperationsTest : public VxlTest::RepositorySuite {
protected:
    QraOperationsTest() : RepositorySuite(kQraOperationsKeys) {}

    void Cleanup() override { VxlTest::RemoveQraRows(*db, kQraOperationsConnection); }
    // Tests that need other settings overwrite or remove these rows. The poll interval of one
    // millisecond keeps jobs with several steps from slowing the run.
    void Arrange() override {
        VxlTest::StoreQraSecret(*db);
        ASSERT_TRUE(VxlTest::PointAtService(meta, kQraOperationsConnection, service)) << meta.lastError.str();
        meta.qraPollInterval = std::chrono::milliseconds(1);
    }

    // The old attribute row is deleted first, so that a case can't inherit a value from the case
    // before it. A failed assertion leaves only this helper; the calling test is marked as failed
    // but goes on.
    void StoreSettings(const structVxlQraConnectionSettings& settings) {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'B'");
        ASSERT_TRUE(meta.SetQraConnectionSettings(kQraOperationsConnection, settings)) << meta.lastError.str();
    }

    // A new fixture object is made for each test, so the list of requests starts empty and the
    // tests may count from zero.
    StandInQraService service{VxlTest::QraTestSecret, "qra"};
    CVxlMetaCom meta;
};

TEST_P(QraOperationsTest, HadoopAttributesGiveTheServiceAddress) {
    struct Case {
        const char* name;
        structVxlQraConnectionSettings settings;
        std::string baseUri;
        std::string relativeUri;
    };
    // The settings are host, port and context, with the last field left empty. For " 91x" the
    // leading blank is skipped, 91 is read and the x ends the number, giving port 91; "abc" has no
    // digits and gives 0, after which the address carries no port at all. An empty port is
    // different from 0 and becomes 8080.
    const std::vector<Case> cases = {
        {"port and context default", {"h", "", "", ""}, "http://h:8080/", "/qra/rest/v1/x"},
        {"port given", {"h", "8443", "", ""}, "http://h:8443/", "/qra/rest/v1/x"},
        {"highest port", {"h", "65535", "", ""}, "http://h:65535/", "/qra/rest/v1/x"},
        {"port 0 leaves the scheme's port", {"h", "0", "", ""}, "http://h/", "/qra/rest/v1/x"},
        {"port without digits reads as 0", {"h", "abc", "", ""}, "http://h/", "/qra/rest/v1/x"},
        {"leading blanks and digits", {"h", " 91x", "ctx", ""}, "http://h:91/", "/ctx/rest/v1/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSettings(c.settings);
        // Signing must not influence the address, so both kinds of client are held to the same
        // expectation.
        for (const bool signedClient : {false, true}) {
            const Orlevant::QRA::Client client = meta.CreateQraClient(kQraOperationsConnection, signedClient);
            EXPECT_EQ(client.GetBaseUri().to_string(), c.baseUri);
            EXPECT_EQ(client.GetRelativeUri("x").to_string(), c.relativeUri);
        }
    }
}

TEST_P(QraOperationsTest, MissingHostSecretOrAttributesFailBeforeAnyRequest) {
    struct Case {
        const char* name;
        const char* storedPairs;  // nullptr: none stored
        bool withSecret;
        const char* error;
    };
    // Each pair is stored as its name and value, both closed by the marker [VXH]. The malformed
    // case has no secret either, yet the error is about the attributes: they are parsed before the
    // secret is looked up. The last case is well formed, so only the secret is left to fail on.
    const std::vector<Case> cases = {
        {"no host attribute", "CP_QRA_Port[VXH]8443[VXH]", true, "QRA not configured"},
        {"empty host", "CP_QRA_Host[VXH][VXH]", true, "QRA not configured"},
        {"no attributes at all", nullptr, true, "QRA not configured"},
        {"malformed attributes", "CP_QRA_Host[VXH]127.0.0.1", false,
         "Malformed Hadoop connection attributes; missing terminator following CP_QRA_Host'"},
        {"no shared secret", "CP_QRA_Host[VXH]127.0.0.1[VXH]", false, "No shared secret found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away both the settings and the secret that Arrange stored; each case then puts
        // back just what it lists.
        VxlTest::RemoveQraRows(*db, kQraOperationsConnection);
        if (c.withSecret) {
            VxlTest::StoreQraSecret(*db);
        }
        if (c.storedPairs != nullptr) {
            db->Execute(std::string("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (@1, "
                                    "'B', '") + c.storedPairs + "')");
        }
        CString error;
        // A marker entry, to tell a list that was left alone from one that was cleared.
        std::vector<CString> ddl = QraOperationsTexts({"kept"});
        EXPECT_FALSE(meta.GetQraDropDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ddl, QraOperationsTexts({"kept"}));
        std::vector<CString> lines;
        // Emptied before each call, so that a text left by the previous call can't pass for the
        // error of this one.
        error.Empty();
        EXPECT_FALSE(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 1));
        EXPECT_EQ(error, c.error);
        CString version, build;
        error.Empty();
        EXPECT_FALSE(meta.GetQraVersion(kQraOperationsConnection, version, build, error));
        EXPECT_EQ(error, c.error);
    }
    // Five cases with three calls each, and none of the fifteen got as far as the network.
    EXPECT_TRUE(service.Requests().empty());
}

TEST_P(QraOperationsTest, APortOutside0To65535IsRefusedBeforeAnyRequest) {
    // 2^32 above the service's port: cut to 32 bits it would reach the service.
    const std::string wrapsToService = std::to_string((std::int64_t{1} << 32) + service.Port());
    // -1 and 65536 are the nearest values on either side of the range. For the last entry take a
    // service port of 5000: the text reads 4294972296, whose low 32 bits are 5000 again, so a
    // check made after narrowing would let it through.
    for (const std::string& port : {std::string("-8080"), std::string("-1"), std::string("65536"), wrapsToService}) {
        SCOPED_TRACE(port);
        StoreSettings({"127.0.0.1", port.c_str(), "qra", ""});
        CString error;
        std::vector<CString> ddl = QraOperationsTexts({"kept"});
        EXPECT_FALSE(meta.GetQraDropDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl));
        // The message quotes the port as it was stored, not as a converted number.
        EXPECT_EQ(error, ("QRA port '" + port + "' is not a port number from 0 to 65535").c_str());
        EXPECT_EQ(ddl, QraOperationsTexts({"kept"}));
    }
    EXPECT_TRUE(service.Requests().empty());
}

// A host that forms no URI is a failure with its text, not an exception out of the repository core.
TEST_P(QraOperationsTest, AHostThatFormsNoUriFailsWithItsText) {
    // The host isn't empty, so it gets past the check for a configured service and fails only when
    // the address is built from it.
    StoreSettings({"bad host name", "", "", ""});
    CString error;
    std::vector<CString> ddl;
    EXPECT_FALSE(meta.GetQraCreateDdl(kQraOperationsConnection, kQraOperationsObject, true, false, error, ddl));
    EXPECT_FALSE(error.IsEmpty());
}

TEST_P(QraOperationsTest, DdlRepliesReplaceTheStatementsAndFailuresKeepThem) {
    // The first body needs the delimiter j because it contains a parenthesis followed by a quote,
    // which would end a plain raw string early. The accented letter checks that the text arrives
    // in the same encoding as the literals here.
    service.ScriptDdl(kQraOperationsObject, "CREATE", Statements(R"j(["CREATE TABLE a (x int)", "SET é", ";"])j"));
    service.ScriptDdl(kQraOperationsObject, "COMMENT", Statements(R"j(["COMMENT ON a"])j"));
    service.ScriptDdl(kQraOperationsObject, "TRUNCATE", Statements("[]"));
    CString error = "before";
    std::vector<CString> ddl = QraOperationsTexts({"old 1", "old 2"});
    // Two old statements give way to three new ones, so the list is replaced and not appended to,
    // in contrast to the lines of a job.
    ASSERT_TRUE(meta.GetQraCreateDdl(kQraOperationsConnection, kQraOperationsObject, true, true, error, ddl))
        << error.str();
    EXPECT_EQ(ddl, QraOperationsTexts({"CREATE TABLE a (x int)", "SET é", ";"}));
    // Success does not touch the error argument; a caller has to go by the return value and not by
    // whether the text is empty.
    EXPECT_EQ(error, "before");
    EXPECT_EQ(service.Requests().back().uri.find("/qra/rest/v1/"), 0u);
    ASSERT_TRUE(meta.GetQraCommentDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl)) << error.str();
    EXPECT_EQ(ddl, QraOperationsTexts({"COMMENT ON a"}));
    ASSERT_TRUE(meta.GetQraTruncateDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl)) << error.str();
    // An empty array is a valid answer and empties the list, whereas the failure below keeps it.
    EXPECT_TRUE(ddl.empty());

    ddl = QraOperationsTexts({"kept"});
    EXPECT_FALSE(
        meta.GetQraDropDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl));  // no DROP script: 404
    EXPECT_EQ(ddl, QraOperationsTexts({"kept"}));
    // Only part of the text is checked, as the service's own message is embedded in a longer one.
    // Fill puts in the real object key.
    EXPECT_GE(error.Find(kQraOperationsKeys.Fill("Object @2 not found").c_str()), 0) << error.str();
}

TEST_P(QraOperationsTest, JobsArePolledToTheirEnd) {
    struct Case {
        const char* name;
        std::vector<TaskStep> steps;
        bool completed;
        std::size_t requests;  // invoke plus polls
    };
    // The first step answers the invoke itself and each further step answers one poll, so P, R, C
    // makes three requests while an immediate C makes one. P and R keep the polling going; any
    // other letter in these cases ends it, and among them only C counts as completed. The unknown
    // X ends it as a failure after two requests instead of being polled on.
    const std::vector<Case> cases = {
        {"pending, running, completed", {{"P", {{"W", "queued"}}}, {"R", {}}, {"C", {{"I", "done"}}}}, true, 3},
        {"completed at once", {{"C", {}}}, true, 1},
        {"failed", {{"F", {}}}, false, 1},
        {"running then error completion", {{"R", {}}, {"E", {}}}, false, 2},
        {"unknown status letter", {{"P", {}}, {"X", {}}}, false, 2},
        {"aborted", {{"G", {}}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.ScriptTask(kQraOperationsObject, c.steps);
        // The service keeps its requests across the cases, so each case counts from where the last
        // one stopped.
        const std::size_t before = service.Requests().size();
        CString error;
        std::vector<CString> lines = QraOperationsTexts({"earlier"});
        EXPECT_EQ(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 19), c.completed);
        EXPECT_EQ(service.Requests().size() - before, c.requests);
        // A failed job without an "E" message returns false with an empty error, so the return
        // value alone tells the failure.
        EXPECT_TRUE(error.IsEmpty()) << error.str();
        // Lines come from the last reply only and are appended.
        std::vector<CString> expected = QraOperationsTexts({"earlier"});
        // In the first case "queued" belongs to the first reply and must not appear; only "done"
        // from the third follows "earlier". The other cases have no messages and leave the list at
        // its one entry.
        for (const auto& [status, text] : c.steps.back().messages) {
            expected.push_back(("2026-12-13 01:00:00: [" + status + "] " + text).c_str());
        }
        EXPECT_EQ(lines, expected);
    }
    // The first request is the invoke of the first case, and it shows that the call's last
    // argument is sent as the action type.
    EXPECT_NE(service.Requests().front().body.find("\"actionType\":19"), std::string::npos)
        << service.Requests().front().body;
}

TEST_P(QraOperationsTest, MessagesSplitIntoLinesAndAnErrorMessageBecomesTheError) {
    // Covers the ways a text can end: with one newline, with several lines, with an empty line in
    // the middle and a bare carriage return at the end, and empty altogether.
    service.ScriptTask(kQraOperationsObject,
                       {{"F", {{"E", "first\n"}, {"W", "a\nb\n"}, {"E", "x\n\ny\r"}, {"W", ""}}}});
    CString error = "untouched";
    std::vector<CString> lines;
    EXPECT_FALSE(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 1));
    // The error holds the message whole, with its line breaks, although the same message is split
    // for the lines.
    EXPECT_EQ(error, "x\n\ny\r");  // the later "E" message wins
    const char* t = "2026-12-13 01:00:00: ";
    // Four messages make six lines. A closing newline adds no empty line, so "first" gives one;
    // "x" is followed by an empty line and by "y" with its carriage return kept; the empty message
    // gives none.
    EXPECT_EQ(lines, QraOperationsTexts({(std::string(t) + "[E] first").c_str(), (std::string(t) + "[W] a").c_str(),
                                         (std::string(t) + "[W] b").c_str(), (std::string(t) + "[E] x").c_str(),
                                         (std::string(t) + "[E] ").c_str(), (std::string(t) + "[E] y\r").c_str()}));

    service.ScriptTask(kQraOperationsObject, {{"C", {{"W", "only a warning"}}}});
    error = "untouched";
    lines.clear();
    EXPECT_TRUE(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 1));
    // A warning is not an error, so a completed job leaves the caller's text alone.
    EXPECT_EQ(error, "untouched");

    // A message that is no UTF-8 fails the call with no line of the reply taken.
    service.ScriptTask(kQraOperationsObject, {{"F", {{"W", "step 1\n"}, {"E", "bad \xed\xb0\x80"}}}});
    // Emptied so that the check below can tell whether "step 1", which is valid and comes before
    // the bad message, was taken. Lines may be handed over only once the whole reply has been
    // converted.
    lines.clear();
    EXPECT_FALSE(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 1));
    EXPECT_EQ(error, "bad conversion");
    EXPECT_TRUE(lines.empty());
}

TEST_P(QraOperationsTest, ARowCountBeyond32BitsIsReadWhole) {
    // One message with two counts on separate lines, both above 2147483647. 8589934592 is 2 to the
    // power of 33, so its low 32 bits are all zero and a narrowed count would read 0.
    service.ScriptTask(kQraOperationsObject,
                       {{"C", {{"I", "Retrieved 3000000000 records\nMap output records=8589934592"}}}});
    CString error;
    std::vector<CString> lines;
    ASSERT_TRUE(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 22)) << error.str();
    EXPECT_EQ(GetQraJobRowCount(lines), 8589934592);
    // With the last line gone the "Retrieved" line decides, which covers the second marker with a
    // value that a signed 32-bit number can't hold.
    lines.pop_back();
    EXPECT_EQ(GetQraJobRowCount(lines), 3000000000);
}

TEST_P(QraOperationsTest, JobWithStatusTellsTheOutcome) {
    // The closing status is a word instead of a letter. It is passed on unchanged as the status
    // text, while the result code is reduced to "C". The service's own message does not reach the
    // caller, who gets a fixed sentence.
    service.ScriptTask(kQraOperationsObject, {{"P", {}}, {"Completed", {{"E", "ignored"}}}});
    CString statusText, resultCode, message;
    EXPECT_TRUE(meta.RunQraJobWithStatus(kQraOperationsConnection, kQraOperationsObject, 2, 5, 6, statusText,
                                         resultCode, message));
    EXPECT_EQ(statusText, "Completed");
    EXPECT_EQ(resultCode, "C");
    EXPECT_EQ(message, "QRA operation completed successfully.");
    // The invoke is the first request, and the fourth argument of the call travels in it as the
    // sequence id.
    EXPECT_NE(service.Requests()[0].body.find("\"sequenceId\":5"), std::string::npos);

    service.ScriptTask(kQraOperationsObject, {{"F", {}}});
    EXPECT_FALSE(meta.RunQraJobWithStatus(kQraOperationsConnection, kQraOperationsObject, 2, 5, 6, statusText,
                                          resultCode, message));
    // The service said "F", but a failure is reported as "E" in both fields.
    EXPECT_EQ(statusText, "E");
    EXPECT_EQ(resultCode, "E");
    EXPECT_EQ(message, "QRA operation failed.");

    // Removing the rows takes the secret away as well, so it is stored again; the missing settings
    // are then the only cause left. The caller sees the same two codes as for a failed job and can
    // tell the cases apart by the message only.
    VxlTest::RemoveQraRows(*db, kQraOperationsConnection);
    VxlTest::StoreQraSecret(*db);
    EXPECT_FALSE(meta.RunQraJobWithStatus(kQraOperationsConnection, kQraOperationsObject, 2, 5, 6, statusText,
                                          resultCode, message));
    EXPECT_EQ(statusText, "E");
    EXPECT_EQ(resultCode, "E");
    EXPECT_EQ(message, "QRA not configured");
}

TEST_P(QraOperationsTest, VersionIsRead) {
    CString version, build, error;
    ASSERT_TRUE(meta.GetQraVersion(kQraOperationsConnection, version, build, error)) << error.str();
    EXPECT_EQ(version, "4.1.0");
    EXPECT_EQ(build, "2719");
}

// A service that points elsewhere: the calls fail naming where, nothing of the other
// host's answer is taken and no request reaches it.
TEST_P(QraOperationsTest, ARedirectFailsTheCallAndNothingReachesItsTarget) {
    // The target gives believable answers, so a client that followed the redirect would succeed
    // and be noticed. Status 307 asks for the same method and body to be repeated, which for a job
    // would mean starting it on the other host.
    Orlevant::Testing::RawHttpPeer target(Orlevant::Testing::AnswerPlausibly, "127.0.0.2");
    Orlevant::Testing::RawHttpPeer redirector(Orlevant::Testing::Redirect(307, target.Url()));
    StoreSettings({"127.0.0.1", std::to_string(redirector.Port()).c_str(), "qra", ""});
    // The part of the error that all three calls share. Each call puts its own operation in front,
    // and the path shows that the place named is the full address of that request on the target.
    const auto refusal = [&](const std::string& path) {
        return ": The service answered 307 Elsewhere pointing to '" + target.Url() + "/qra/rest/v1/" + path +
               "'; a redirect is not followed";
    };

    CString error;
    std::vector<CString> lines;
    EXPECT_FALSE(meta.RunQraJob(kQraOperationsConnection, kQraOperationsObject, error, lines, 1));
    EXPECT_EQ(error.str(), "invoke job" + refusal("task"));
    // The list was empty before, so nothing was appended from the redirect's reply.
    EXPECT_TRUE(lines.empty());

    std::vector<CString> ddl = QraOperationsTexts({"kept"});
    EXPECT_FALSE(meta.GetQraDropDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl));
    EXPECT_EQ(error.str(), "get drop DDL" + refusal("object/" + std::to_string(kQraOperationsObject) + "/ddl/DROP"));
    EXPECT_EQ(ddl, QraOperationsTexts({"kept"}));

    CString version, build;
    EXPECT_FALSE(meta.GetQraVersion(kQraOperationsConnection, version, build, error));
    EXPECT_EQ(error.str(), "get version" + refusal("admin/version"));
    EXPECT_TRUE(version.IsEmpty());

    // One request for each call: a redirect is final and is not tried again.
    EXPECT_EQ(redirector.Requests().size(), 3u);
    EXPECT_TRUE(target.Requests().empty());
}

// A reply without end fails the call with its bound instead of ending the program.
TEST_P(QraOperationsTest, AReplyWithoutEndFailsTheCall) {
    // The first reply never announces a length, the second announces one far too large and keeps
    // sending. Between them they show that the limit applies to the bytes received, whatever the
    // header says.
    const std::pair<const char*, Orlevant::Testing::RawHttpPeer::Script> replies[] = {
        {"chunked", Orlevant::Testing::EndlessChunkedReply},
        {"under a Content-Length of 10^13", Orlevant::Testing::EndlessReplyUnderItsLength},
    };
    for (const auto& [name, script] : replies) {
        SCOPED_TRACE(name);
        Orlevant::Testing::RawHttpPeer peer(script);
        StoreSettings({"127.0.0.1", std::to_string(peer.Port()).c_str(), "qra", ""});
        CString version, build, error;
        EXPECT_FALSE(meta.GetQraVersion(kQraOperationsConnection, version, build, error));
        // 67108864 bytes are 64 MiB. The call ends with this text once the limit is passed, so the
        // test itself finishes although the peer would go on.
        EXPECT_EQ(error, "get version: The reply's body exceeds 67108864 bytes");
    }
}

// Replies that servers and proxies send on the way: a long field, an interim reply
// first, chunked framing beside a length, a status line without its reason. The
// repository core reads each; none ends the program past its own catch.
TEST_P(QraOperationsTest, RepliesOfServersAndProxiesOnTheWayAreRead) {
    const std::pair<const char*, std::function<std::string(const std::string& body)>> shapes[] = {
        {"a field of 65,600 bytes",
         [](const std::string& body) {
             // 65,600 is just above 65,536, so the field does not fit a buffer of 64 KiB.
             return Orlevant::Testing::HeadOfJsonReply("X-Padding: " + std::string(65'600, 'p') + "\r\nContent-Length: " +
                                                       std::to_string(body.size()) + "\r\n") + body;
         }},
        {"100 Continue first",
         [](const std::string& body) {
             // The interim reply consists of a head only and ends with its blank line; the real
             // status line follows in the same stream and has to be read as a second reply.
             return "HTTP/1.1 100 Continue\r\n\r\n" +
                    Orlevant::Testing::HeadOfJsonReply("Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
         }},
        {"chunked beside a length",
         [](const std::string& body) {
             char size[16];
             // A chunk's size is written in hexadecimal: the 20 characters of the DDL body become
             // "14".
             std::snprintf(size, sizeof(size), "%zx", body.size());
             // The two framings contradict each other on purpose. HTTP/1.1 lets the chunked coding
             // override the length; a reader that went by the length would stop after one
             // character and fail to parse the JSON.
             return Orlevant::Testing::HeadOfJsonReply("Content-Length: 1\r\nTransfer-Encoding: chunked\r\n") + size +
                    "\r\n" + body + "\r\n0\r\n\r\n";
         }},
        {"a status line without its reason",
         [](const std::string& body) {
             // The line ends right after the code, without even the blank that normally comes
             // before the reason.
             return "HTTP/1.1 200\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body;
         }},
    };
    for (const auto& [name, shape] : shapes) {
        SCOPED_TRACE(name);
        // The initializer in the capture gives the lambda a reference of its own to the structured
        // binding. It stays valid because the array outlives the peer, which is gone at the end of
        // each pass.
        Orlevant::Testing::RawHttpPeer peer([&shape = shape](Orlevant::Testing::RawHttpConnection& connection) {
            // One peer serves both calls below, so the request's path decides which body fits.
            const bool ddl = connection.Request().find("/ddl/") != std::string::npos;
            connection.Write(shape(ddl ? R"(["DROP TABLE hdb.t"])" : R"({"version":"9","build":"1"})"));
        });
        StoreSettings({"127.0.0.1", std::to_string(peer.Port()).c_str(), "qra", ""});
        CString version, build, error;
        EXPECT_TRUE(meta.GetQraVersion(kQraOperationsConnection, version, build, error)) << error.str();
        EXPECT_EQ(version, "9");
        std::vector<CString> ddl;
        EXPECT_TRUE(meta.GetQraDropDdl(kQraOperationsConnection, kQraOperationsObject, error, ddl)) << error.str();
        EXPECT_EQ(ddl, QraOperationsTexts({"DROP TABLE hdb.t"}));
    }
}

// The test names come from DataSourceName through a lambda, which unwraps the parameter from
// gtest's info structure.
INSTANTIATE_TEST_SUITE_P(BothDatabases, QraOperationsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

// Needs neither repository nor service, since the count is read from nothing but the lines it is
// given.
TEST(QraJobRowCount, TheLastLineWithAMarkerWins) {
    struct Case {
        const char* name;
        std::vector<CString> lines;
        std::int64_t count;
    };
    // -1 stands for "no count found" and so stays distinct from a job that moved 0 rows. Lines
    // without a marker are passed over and do not reset a count found earlier: "Retrieved 7"
    // followed by "done" is still 7. Digits are read up to the first other character, so "3,000"
    // yields 3.
    const std::vector<Case> cases = {
        {"no lines", {}, -1},
        {"no markers", QraOperationsTexts({"x", "y"}), -1},
        {"map output after retrieved", QraOperationsTexts({"x Retrieved 10 records", "y Map output records=25"}), 25},
        {"a comma stops the number", QraOperationsTexts({"Exported 3,000 records"}), 3},
        {"retrieved before exported in one line", QraOperationsTexts({"Exported 4 Retrieved 9"}), 9},
        {"a later line without marker keeps it", QraOperationsTexts({"Retrieved 7", "done"}), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetQraJobRowCount(c.lines), c.count);
    }
}

}  // namespace
