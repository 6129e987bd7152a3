// The storage token string: writing, reading by length prefixes, and the storage option text.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedRepositoryFixture.h"

#include "_COMMON/VxlStorage.h"

namespace {

// A repository that answers the storage token query with a given text.
class StorageTokensTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // Each text is the storage token string of an object of its own: the first
    // scripted answer that fits a statement wins.
    structVxlHiveStorage Parse(const std::string& tokens, structVxlHiveStorage hive = {}) {
        const int key = ++lastKey;
        scripted->AnswerSqlContaining("ta_obj_key = " + std::to_string(key) + " AND ta_type = 'T'",
                                      {SQL_SUCCESS, {{{"t1", "t2", "t3", "t4", "t5"}, {{tokens, "", "", "", ""}}}}});
        meta->GetHiveStorageProperties(key, hive);
        return hive;
    }

    int lastKey = 0;
};

TEST_F(StorageTokensTest, DefaultRecordIsOneTokenAndReadsBackUnchanged) {
    const structVxlHiveStorage fresh;
    EXPECT_EQ(meta->FormatHiveStorageTokens(fresh), "VxTabularProcessingType~=0;");
    structVxlHiveStorage stale;
    stale.native = 0;
    stale.externalLocation = "kept";
    const structVxlHiveStorage read = Parse("VxTabularProcessingType~=0;", stale);
    EXPECT_EQ(read.native, 1);
    EXPECT_EQ(read.external, 0);
    EXPECT_EQ(read.externalLocation, "kept");  // behind a flag that is not set
}

TEST_F(StorageTokensTest, EveryFieldRoundTrips) {
    structVxlHiveStorage hive;
    hive.external = 1;
    hive.externalLocation = "/data/sales";
    hive.clustered = 1;
    hive.buckets = 16;
    hive.skewed = 1;
    hive.skewDirection = 1;
    hive.skewValues = "('a'),('b')";
    hive.firstRowIsHeader = 1;
    hive.tabularProcessingType = 3;
    hive.tabularHidden = 1;
    hive.native = 0;
    hive.storeFormat = "ORC";
    hive.storeClass = "org.Store";
    hive.storeClassSerDeProps = "p=1";
    hive.fileFormat = "Delimited";
    hive.inputFormatClass = "In";
    hive.outputFormatClass = "Out";
    hive.fieldDelimiter = ";";  // a value may hold the separator: its length carries it
    hive.escapeChar = "\\";
    hive.nullValue = "\\\\N";
    hive.lineDelimiter = "\\n";
    hive.serDeName = "Lazy";
    hive.serDeProps = "x=y";
    hive.rowFormatProps = "r";
    hive.tableProperties = {{"b.prop", "2"}, {"a.prop", "1"}, {"empty.value", ""}};
    const CString text = meta->FormatHiveStorageTokens(hive);
    EXPECT_EQ(text.Left(56), "VxTPN1~=6;a.prop;VxTPV1~=1;1;VxTPN2~=6;b.prop;VxTPV2~=1;");
    structVxlHiveStorage read = Parse(text.str());
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(meta->FormatHiveStorageTokens(read), text);
    EXPECT_EQ(read.tableProperties.at("empty.value"), "");
    EXPECT_EQ(read.fieldDelimiter, ";");
    EXPECT_EQ(read.skewDirection, 1);
    EXPECT_EQ(read.native, 0);
}

TEST_F(StorageTokensTest, TokensAreReadInSequenceNotBySearch) {
    const struct {
        const char* name;
        std::string tokens;
        int native;
        CString location;
        size_t properties;
    } cases[] = {
        // A value holding a key is skipped by its length and cannot pose as that token.
        {"key inside a value", "VxExternal~;VxExtLocn~=13;VxNonNative~;;", 1, "VxNonNative~;", 0},
        // The first token of a key counts.
        {"repeated key", "VxExternal~;VxExtLocn~=1;a;VxExtLocn~=1;b;", 1, "a", 0},
        // A text whose length runs past the end ends the reading there.
        {"cut text", "VxExternal~;VxNonNative~;VxExtLocn~=50;short;", 0, "", 0},
        // The properties end at the first number without a name.
        {"property gap", "VxTPN1~=1;a;VxTPN3~=1;c;VxTPV3~=1;3;", 1, "", 1},
        // Tokens of keys a later version writes are skipped; those after them still count.
        {"unknown text token", "VxExternal~;VxNewText~=3;a;b;VxNonNative~;VxExtLocn~=1;x;", 0, "x", 0},
        {"unknown number token", "VxExternal~;VxNewNumber~=5;VxNonNative~;VxExtLocn~=1;x;", 0, "x", 0},
        {"unknown flag", "VxExternal~;VxNewFlag~;VxNonNative~;VxExtLocn~=1;x;", 0, "x", 0},
        // A number whose digits, taken as a length, would end on a ";" is still a number.
        {"unknown number as long as the next token", "VxExternal~;VxNewNumber~=12;VxNonNative~;VxExtLocn~=1;x;", 0,
         "x", 0},
        // A text that would end the chain when read as a number is read as a text.
        {"unknown text holding a token", "VxExternal~;VxNewText~=5;Vx~;x;VxNonNative~;VxExtLocn~=1;y;", 0, "y", 0},
        // A known text key with a broken length still ends the reading.
        {"broken known text", "VxExternal~;VxExtLocn~=9;x;VxNonNative~;", 1, "", 0},
    };
    for (const auto& c : cases) {
        const structVxlHiveStorage read = Parse(c.tokens);
        EXPECT_EQ(read.native, c.native) << c.name;
        EXPECT_EQ(read.externalLocation, c.location) << c.name;
        EXPECT_EQ(read.tableProperties.size(), c.properties) << c.name;
    }
}

TEST_F(StorageTokensTest, NamelessPropertyIsLeftOutWithoutEndingTheList) {
    structVxlHiveStorage hive;
    hive.tableProperties = {{"", "lost"}, {"kept", "1"}};
    EXPECT_EQ(meta->FormatHiveStorageTokens(hive), "VxTPN1~=4;kept;VxTPV1~=1;1;VxTabularProcessingType~=0;");
}

TEST_F(StorageTokensTest, OverlongTokenStringIsRefusedAndNothingWritten) {
    structVxlHiveStorage hive;
    hive.externalLocation = CString(std::string(20000, 'x'));
    hive.external = 1;
    EXPECT_FALSE(meta->SaveHiveStorageProperties(7, hive));
    EXPECT_NE(meta->lastError.Find("longer than the 20000 characters"), -1) << meta->lastError.str();
    for (const std::string& sql : scripted->RecordedSql()) {
        EXPECT_EQ(sql.find("vx_table_attributes"), std::string::npos) << sql;
    }
    // The writer locks the object's row, which SQL Server's locking select answers, and
    // then looks for the attribute row, which is not there yet.
    scripted->AnswerSqlContaining("vx_obj_object", VxlTest::RowsAnswer({"oo_obj_key"}, {{"7"}}));
    scripted->AnswerSqlContaining("SELECT 1 FROM dbo.vx_table_attributes", VxlTest::RowsAnswer({"one"}, {}));
    structVxlHiveStorage small;
    EXPECT_TRUE(meta->SaveHiveStorageProperties(7, small)) << meta->lastError.str();
    EXPECT_NE(scripted->RecordedSqlWithParameters().back().find("VxTabularProcessingType~=0;"), std::string::npos);
}

TEST_F(StorageTokensTest, HiveDefaultsAreTheTextFileFormat) {
    structVxlHiveStorage hive;
    hive.escapeChar = "!";
    hive.serDeName = "kept";
    meta->SetHiveStorageDefaults(hive);
    EXPECT_EQ(hive.storeFormat, "TEXTFILE");
    EXPECT_EQ(hive.fileFormat, "Delimited");
    EXPECT_EQ(hive.fieldDelimiter, "\\001");
    EXPECT_EQ(hive.escapeChar, "");
    EXPECT_EQ(hive.nullValue, "\\\\N");
    EXPECT_EQ(hive.lineDelimiter, "\\n");
    EXPECT_EQ(hive.serDeName, "kept");
}

TEST_F(StorageTokensTest, StorageOptionText) {
    const struct {
        const char* text;
        int vardecimal, compress, append, volatileTable, partitioned, level;
        const char* compression;
        const char* buildLog;
        const char* seqOption;
    } cases[] = {
        {"vardecimal=TRUE;compress=TRUE;Append=TRUE;Volatile=TRUE;", 1, 1, 1, 1, 0, 0, "", "", ""},
        {"vardecimal=true;compress=FALSE;IsPartitioned;", 0, 0, 0, 0, 1, 0, "", "", ""},
        {"datacompression=zlib;compressionlevel=6;", 0, 0, 0, 0, 0, 6, "zlib", "", ""},
        {"datacompression=LZ4;compressionlevel=6;", 0, 0, 0, 0, 0, 0, "LZ4", "", ""},
        {"IndexBuildLog=0005;a;b;c;SeqOption=03;x;y;", 0, 0, 0, 0, 0, 0, "", "a;b;c", "x;y"},
        {"vardecimal=TRUE", 0, 0, 0, 0, 0, 0, "", "", ""},  // no closing ";"
    };
    for (const auto& c : cases) {
        structVxlStorageOptions options;
        options.text = c.text;
        options.compress = 9;
        meta->ParseStorageOptions(options);
        EXPECT_EQ(options.vardecimal, c.vardecimal) << c.text;
        EXPECT_EQ(options.compress, c.compress) << c.text;
        EXPECT_EQ(options.append, c.append) << c.text;
        EXPECT_EQ(options.volatileTable, c.volatileTable) << c.text;
        EXPECT_EQ(options.isPartitioned, c.partitioned) << c.text;
        EXPECT_EQ(options.compressionLevel, c.level) << c.text;
        EXPECT_EQ(options.dataCompression, c.compression) << c.text;
        EXPECT_EQ(options.indexBuildLog, c.buildLog) << c.text;
        EXPECT_EQ(options.seqOption, c.seqOption) << c.text;
    }
}

TEST_F(StorageTokensTest, ColumnCharacterSetToken) {
    EXPECT_EQ(meta->GetColumnCharacterSet("VxClust~=1;CSET=0006;LATIN ;"), "LATIN");
    EXPECT_EQ(meta->GetColumnCharacterSet("CSET=0000;;"), "");
    EXPECT_EQ(meta->SetColumnCharacterSet("VxClust~=1;", "UNICODE8"), "VxClust~=1;CSET=0008;UNICODE8;");
    EXPECT_EQ(meta->SetColumnCharacterSet("CSET=0005;LATIN;VxSkew~=2;", "UNICODE"), "VxSkew~=2;CSET=0007;UNICODE;");
    EXPECT_EQ(meta->SetColumnCharacterSet("CSET=0005;LATIN;VxSkew~=2;", ""), "VxSkew~=2;");
}

}  // namespace
