// Connect strings: the SSAS, SSIS and JDBC entries of dc_connect_string.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/VxlConnection.h"

namespace {

using SsisMap = std::map<std::string, CString>;

::testing::AssertionResult SameConnectString(const structVxlConnectString& actual,
                                             const structVxlConnectString& expected) {
    // Differences are gathered into one message instead of stopping at the first, so a failing
    // case shows every member that is off. The message is returned only when same has turned
    // false.
    auto failure = ::testing::AssertionFailure();
    bool same = true;
    const auto compare = [&](const char* member, const CString& a, const CString& e) {
        if (a != e) {
            same = false;
            failure << member << " is \"" << a.GetString() << "\", expected \"" << e.GetString() << "\"; ";
        }
    };
    compare("ssasConnection", actual.ssasConnection, expected.ssasConnection);
    compare("jdbcConnection", actual.jdbcConnection, expected.jdbcConnection);
    compare("jdbcDriver", actual.jdbcDriver, expected.jdbcDriver);
    // The named connections are compared as a whole map, so a missing, extra or changed entry
    // counts as a difference. The message lists what was actually read.
    if (actual.ssisConnections != expected.ssisConnections) {
        same = false;
        failure << "ssisConnections are {";
        for (const auto& [name, connection] : actual.ssisConnections) {
            failure << name << "=\"" << connection.GetString() << "\" ";
        }
        failure << "}";
    }
    return same ? ::testing::AssertionSuccess() : failure;
}

// Builds an expected or starting record from its parts. Its text member is left alone, and
// SameConnectString does not look at it.
structVxlConnectString Record(SsisMap ssis, CString ssas = "", CString jdbc = "", CString driver = "") {
    structVxlConnectString record;
    record.ssisConnections = std::move(ssis);
    record.ssasConnection = ssas;
    record.jdbcConnection = jdbc;
    record.jdbcDriver = driver;
    return record;
}

}  // namespace

// Each case parses a text into a record that already holds values. The number after a key is the
// length of the value behind the semicolon: in "SSISCON1=5;a:x y;" the five characters "a:x y"
// split at the colon into the name a and the connection "x y". A text without such keys is taken
// whole as the OLEDB connection.
TEST(ConnectStringTest, Parses) {
    struct Case {
        const char* name;
        CString text;
        structVxlConnectString expected;
    };
    // Every record starts with JDBC values that only their own keys replace.
    const Case cases[] = {
        {"plain connect string is the OLE DB one", "  Provider=SQLOLEDB;Data Source=db1  ",
         Record({{"OLEDB", "Provider=SQLOLEDB;Data Source=db1"}}, "", "old jdbc", "old driver")},
        {"empty text", "", Record({{"OLEDB", ""}}, "", "old jdbc", "old driver")},
        {"driver alone", "JDBCDRV=0010;org.Driver;", Record({}, "", "old jdbc", "org.Driver")},
        {"keyed values are trimmed", "SSASCON=0007; Srv=a ;SSISCON=0005;oledb;",
         Record({{"OLEDB", "oledb"}}, "Srv=a", "old jdbc", "old driver")},
        {"numbered entries stop at the first gap",
         "SSISCON1=5;a:x y;SSISCON2=3;b:z;SSISCON4=3;d:w;",
         Record({{"a", "x y"}, {"b", "z"}}, "", "old jdbc", "old driver")},
        {"numbered entries without a name add nothing", "SSISCON1=4;none;SSISCON2=3;:no;",
         Record({}, "", "old jdbc", "old driver")},
        {"numbered values are not trimmed", "SSISCON1=5;n: v ;", Record({{"n", " v "}}, "", "old jdbc", "old driver")},
        {"empty JDBC entry still marks the keyed form", "JDBCCON=0000;",
         Record({}, "", "old jdbc", "old driver")},
        {"JDBC pair", "JDBCCON=0015;jdbc:pg://h/db ;JDBCDRV=0009;pg.Driver;",
         Record({}, "", "jdbc:pg://h/db", "pg.Driver")},
    };
    CVxlMetaCom meta;
    for (const Case& c : cases) {
        // The leftovers show what parsing resets: the "stale" connection and the SSAS value must
        // be gone afterwards, while the JDBC values survive unless the text has a non-empty entry
        // for them.
        structVxlConnectString record =
            Record({{"stale", "x"}}, "stale ssas", "old jdbc", "old driver");
        record.text = c.text;
        meta.ParseConnectString(record);
        EXPECT_TRUE(SameConnectString(record, c.expected)) << c.name;
    }
}

// OLEDB goes into the unnumbered SSISCON entry, and the other names are numbered from 1 in the
// order of the map, which sorts by bytes: upper-case "Alpha" comes before lower-case "zeta". The
// length of a numbered entry includes name and colon, so "Alpha:A" gives 0007. The empty SSAS and
// JDBC connections write no entry.
TEST(ConnectStringTest, WritesNamedConnectionsInByteOrder) {
    CVxlMetaCom meta;
    structVxlConnectString record;
    record.ssisConnections["zeta"] = "Z";
    record.ssisConnections["OLEDB"] = "Provider=x";
    record.ssisConnections["Alpha"] = "A";
    record.jdbcDriver = "drv";
    meta.FormatConnectString(record);
    EXPECT_EQ(record.text, "SSISCON=0010;Provider=x;SSISCON1=0007;Alpha:A;SSISCON2=0006;zeta:Z;JDBCDRV=0003;drv;");
}

// The values contain semicolons, equals signs and colons, which would break a reader that splits
// at separators. They survive because each entry carries its length and only the first colon ends
// the name.
TEST(ConnectStringTest, RoundTrips) {
    const structVxlConnectString records[] = {
        Record({{"OLEDB", "Provider=SQLOLEDB;Data Source=db1;"}, {"Flat File", "C:\\in\\a.txt;x=1:2"},
                {"Excel", "Provider=ACE;Extended Properties=\"Excel 12.0;HDR=YES\""}},
               "Data Source=ssas;Catalog=Sales", "jdbc:sqlserver://h;databaseName=d", "com.Driver"),
        Record({{"only", "named"}}),
        Record({}, "", "", "driver only"),
    };
    CVxlMetaCom meta;
    for (const structVxlConnectString& written : records) {
        structVxlConnectString record = written;
        meta.FormatConnectString(record);
        // Only the text is handed over to a new record, so whatever is read back must have come
        // through the text.
        structVxlConnectString read;
        read.text = record.text;
        meta.ParseConnectString(read);
        EXPECT_TRUE(SameConnectString(read, written)) << record.text.GetString();
    }
}
