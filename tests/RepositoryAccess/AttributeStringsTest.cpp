// Target attribute and storage option texts: reading, writing and round trips.
#include <gtest/gtest.h>

#include <string>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"

#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlStorage.h"

namespace {

using VxlTest::ScriptedRepositoryTest;

// The tests check two pairs of calls on the fixture's meta object: a Format call builds one text
// from a record's fields, and a Parse call fills the fields from such a text. Both suites pin down
// the exact text or fields for chosen cases, then send records through both calls and expect the
// same values back. Entries end with a semicolon. The index build log and the sequence option also
// carry their length, so their own text may hold semicolons. Records are filled with stale values
// before a call where the test must show that old contents do not survive.
struct TargetAttributeValues {
    std::string owner, tempDatabase, encapsulation;
    int color;
};

::testing::AssertionResult HoldsTargetValues(const structVxlTargetAttributes& read,
                                             const TargetAttributeValues& expected) {
    // The expected texts are std::string, so they are compared as C strings.
    if (read.owner == expected.owner.c_str() && read.tempDatabase == expected.tempDatabase.c_str() &&
        read.encapsulation == expected.encapsulation.c_str() && read.color == expected.color) {
        return ::testing::AssertionSuccess();
    }
    // The message prints all four values, as the comparison above does not tell which one differs.
    return ::testing::AssertionFailure() << "read owner '" << read.owner.str() << "', temp '"
                                         << read.tempDatabase.str() << "', encapsulation '"
                                         << read.encapsulation.str() << "', colour " << read.color;
}

class TargetAttributeStringsTest : public ScriptedRepositoryTest {};

TEST_F(TargetAttributeStringsTest, ReadsEachEntryAndIgnoresMalformedOnes) {
    const struct {
        const char* text;
        TargetAttributeValues expected;
    } cases[] = {
        {"", {"", "", "", 0}},
        {"TGTOWNER=dbo;TGTTEMPDB=scratch;TGTENCAP=[];TGTCOLOR=000000255;", {"dbo", "scratch", "[]", 255}},
        // order in the text does not matter; unknown keys are skipped
        {"X=1;TGTCOLOR=12;TGTENCAP=\";OTHER=2;TGTOWNER=me;", {"me", "", "\"", 12}},
        // an empty value leaves its member empty
        {"TGTOWNER=;TGTTEMPDB=;TGTCOLOR=;", {"", "", "", 0}},
        // a last entry without its ";" is ignored
        {"TGTOWNER=dbo;TGTCOLOR=255", {"dbo", "", "", 0}},
        // the first occurrence of a key counts
        {"TGTOWNER=first;TGTOWNER=second;", {"first", "", "", 0}},
        // a colour without leading digits reads as 0, a negative one as written
        {"TGTCOLOR=red;", {"", "", "", 0}},
        {"TGTCOLOR=-00000001;", {"", "", "", -1}},
        // a colour too large for an int reads as the largest
        {"TGTCOLOR=99999999999999;", {"", "", "", 2147483647}},
    };
    for (const auto& c : cases) {
        structVxlTargetAttributes attributes;
        // The parser must clear what the text does not mention: the first case has an empty text
        // and still expects no owner and colour 0.
        attributes.owner = "stale";
        attributes.color = 7;
        attributes.text = c.text;
        meta->ParseTargetAttributes(attributes);
        EXPECT_TRUE(HoldsTargetValues(attributes, c.expected)) << c.text;
    }
}

TEST_F(TargetAttributeStringsTest, WritesTrimmedEntriesWithTheColourLast) {
    const struct {
        TargetAttributeValues record;
        const char* text;
        // Writing also changes the record: owner and encapsulation lose their outer blanks, and
        // "(None)" is cut out of the encapsulation wherever it stands, so "x(None)y" becomes "xy".
        TargetAttributeValues after;  // the record as written
    } cases[] = {
        {{"", "", "", 0}, "TGTCOLOR=000000000;", {"", "", "", 0}},
        {{"  dbo ", "", "(None)", 255}, "TGTOWNER=dbo;TGTCOLOR=000000255;", {"dbo", "", "", 255}},
        // the temporary database is written as it stands
        {{"o", " tmp ", " [] ", 1},
         "TGTOWNER=o;TGTTEMPDB= tmp ;TGTENCAP=[];TGTCOLOR=000000001;",
         {"o", " tmp ", "[]", 1}},
        {{"", "", "x(None)y", -1}, "TGTENCAP=xy;TGTCOLOR=-00000001;", {"", "", "xy", -1}},
    };
    for (const auto& c : cases) {
        structVxlTargetAttributes attributes;
        // The text is built anew, not appended to what was there.
        attributes.text = "stale";
        attributes.owner = c.record.owner.c_str();
        attributes.tempDatabase = c.record.tempDatabase.c_str();
        attributes.encapsulation = c.record.encapsulation.c_str();
        attributes.color = c.record.color;
        meta->FormatTargetAttributes(attributes);
        // The colour is padded with zeros to nine characters, the minus sign included: 255 gives
        // 000000255 and -1 gives -00000001.
        EXPECT_EQ(attributes.text, c.text);
        EXPECT_TRUE(HoldsTargetValues(attributes, c.after)) << c.text;
    }
}

TEST_F(TargetAttributeStringsTest, EveryKeyRoundTrips) {
    // Only values that writing leaves alone can come back equal, so no owner or encapsulation here
    // has outer blanks or "(None)", and no text holds a semicolon. 999999999 fills all nine digits
    // of the colour.
    const TargetAttributeValues records[] = {
        {"owner", "temp db", "\"", 255},
        {"x", "", "", 999999999},
        {"", "t", "[]", 0},
        {"O'Brien", "d\\e", "`", 16777215},
    };
    for (const auto& record : records) {
        structVxlTargetAttributes written;
        written.owner = record.owner.c_str();
        written.tempDatabase = record.tempDatabase.c_str();
        written.encapsulation = record.encapsulation.c_str();
        written.color = record.color;
        meta->FormatTargetAttributes(written);
        structVxlTargetAttributes read;
        // Only the text is handed over, so every value compared below must have come from it.
        read.text = written.text;
        meta->ParseTargetAttributes(read);
        EXPECT_TRUE(HoldsTargetValues(read, record)) << written.text.str();
    }
}

class StorageOptionStringsTest : public ScriptedRepositoryTest {
protected:
    structVxlStorageOptions Parse(const char* text) {
        structVxlStorageOptions options;
        options.text = text;
        // Neither 9 nor "stale" is a value the tests expect back, so a field the parser fails to
        // reset shows up.
        options.compress = options.append = 9;
        options.seqOption = "stale";
        meta->ParseStorageOptions(options);
        return options;
    }
};

TEST_F(StorageOptionStringsTest, WritesEntriesInOrderAndNoTableSwitchesForViews) {
    structVxlStorageOptions full;
    full.isPartitioned = full.vardecimal = full.compress = full.volatileTable = full.append = 1;
    // The semicolon belongs to the log text and counts in its length: five characters, written as
    // 0005.
    full.indexBuildLog = "log;x";
    full.dataCompression = " zlib ";
    full.compressionLevel = 6;
    full.orientation = " column ";
    // The length is taken after trimming: "CACHE 5" has seven characters, written as 07.
    full.seqOption = " CACHE 5 ";
    using enum Orlevant::ObjectType;
    const struct {
        Orlevant::ObjectType objectType;
        structVxlStorageOptions record;
        const char* text;
    } cases[] = {
        {FactTable, full,
         "IsPartitioned;vardecimal=TRUE;compress=TRUE;Volatile=TRUE;Append=TRUE;IndexBuildLog=0005;log;x;"
         "datacompression=zlib;compressionlevel=6;orientation=column;SeqOption=07;CACHE 5;"},
        // views: only compression, orientation and sequence option
        {View, full, "datacompression=zlib;compressionlevel=6;orientation=column;SeqOption=07;CACHE 5;"},
        {DimensionView, full, "datacompression=zlib;compressionlevel=6;orientation=column;SeqOption=07;CACHE 5;"},
        {Dimension, structVxlStorageOptions{}, ""},
    };
    for (const auto& c : cases) {
        // The call writes its result into the record, and the cases are const, so it works on a
        // copy.
        structVxlStorageOptions options = c.record;
        meta->FormatStorageOptions(static_cast<int>(c.objectType), options);
        EXPECT_EQ(options.text, c.text) << "type " << static_cast<int>(c.objectType);
    }
    // a compression level is written only with ZLIB
    structVxlStorageOptions other;
    // The level 3 set below is dropped without an error.
    other.dataCompression = "LZ4";
    other.compressionLevel = 3;
    meta->FormatStorageOptions(static_cast<int>(Dimension), other);
    EXPECT_EQ(other.text, "datacompression=LZ4;");
}

TEST_F(StorageOptionStringsTest, EveryKeyRoundTrips) {
    structVxlStorageOptions table;
    table.isPartitioned = table.vardecimal = table.compress = table.volatileTable = table.append = 1;
    // Both texts with a length hold semicolons here, so a reader that stopped at the first one
    // would return only "a" for this log.
    table.indexBuildLog = "a;b;c";
    table.dataCompression = "ZLIB";
    table.compressionLevel = 9;
    table.orientation = "row";
    table.seqOption = "START WITH 1;";
    structVxlStorageOptions longTexts;
    // longer than the length fields' usual digits
    longTexts.indexBuildLog = std::string(10005, 'L').c_str();
    longTexts.seqOption = std::string(120, 'S').c_str();
    structVxlStorageOptions single;
    // With one switch set, the other fields must come back empty or 0.
    single.append = 1;
    for (const structVxlStorageOptions& record : {table, longTexts, single}) {
        structVxlStorageOptions written = record;
        meta->FormatStorageOptions(static_cast<int>(Orlevant::ObjectType::FactTable), written);
        // The record is written as a fact table, since views leave out the switches and the build
        // log.
        const structVxlStorageOptions read = Parse(written.text);
        EXPECT_EQ(read.isPartitioned, record.isPartitioned) << written.text.str();
        EXPECT_EQ(read.vardecimal, record.vardecimal);
        EXPECT_EQ(read.compress, record.compress);
        EXPECT_EQ(read.volatileTable, record.volatileTable);
        EXPECT_EQ(read.append, record.append);
        EXPECT_EQ(read.indexBuildLog, record.indexBuildLog);
        EXPECT_EQ(read.dataCompression, record.dataCompression);
        EXPECT_EQ(read.compressionLevel, record.compressionLevel);
        EXPECT_EQ(read.orientation, record.orientation);
        EXPECT_EQ(read.seqOption, record.seqOption);
    }
}

TEST_F(StorageOptionStringsTest, MalformedLengthsReadAsNoEntry) {
    const struct {
        const char* text;
        const char* buildLog;
        const char* seqOption;
    } cases[] = {
        {"IndexBuildLog=0003;abc;SeqOption=02;xy;", "abc", "xy"},
        {"IndexBuildLog=-003;abc;SeqOption=-1;xy;", "", ""},             // negative
        {"IndexBuildLog=0099;abc;SeqOption=50;xy;", "", ""},             // past the end
        {"IndexBuildLog=99999999999999999999;abc;SeqOption=2x;xy;", "", "xy"},  // overflowing; digits then junk
        {"IndexBuildLog=0000;;SeqOption=;xy;", "", ""},                  // zero and empty lengths
        {"IndexBuildLog=abcd;abc;SeqOption=00", "", ""},                 // no number; no ";"
        {"IndexBuildLog=", "", ""},
    };
    for (const auto& c : cases) {
        const structVxlStorageOptions read = Parse(c.text);
        EXPECT_EQ(read.indexBuildLog, c.buildLog) << c.text;
        // A refused build log does not stop the search for the next key: in the overflowing case
        // the log is empty, yet the length "2x" counts as 2 and yields "xy".
        EXPECT_EQ(read.seqOption, c.seqOption) << c.text;
    }
}

TEST_F(StorageOptionStringsTest, SwitchesNeedUpperCaseTrue) {
    // The value is not compared whole with TRUE, as "TR" also switches on, but its case matters:
    // "true" reads as 0.
    const struct {
        const char* text;
        int vardecimal;
    } cases[] = {
        {"vardecimal=TRUE;", 1},
        {"vardecimal=TR;", 1},
        {"vardecimal=FALSE;", 0},
        {"vardecimal=true;", 0},
        {"vardecimal=;", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text).vardecimal, c.vardecimal) << c.text;
    }
}

}  // namespace
