// Template records on real repositories: save, read, copy, find, update and delete.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "TableAway.h"
#include "RepositorySuite.h"

namespace {

using Orlevant::CVxlTemplateCom;
using Orlevant::IVxlTemplateCom;
using Orlevant::TemplatePointer;
using VxlTest::Row;

// In the SQL strings of these tests @n stands for the same key as Key(n): @1 is
// kTemplateRecordsTemplate and @90 is the script language.
constexpr VxlTest::KeyRange kTemplateRecordsKeys = VxlTest::RepositoryKeys("TemplateRecordsTest");

constexpr int kTemplateRecordsTemplate = kTemplateRecordsKeys.Key(1);
constexpr int kCopy = kTemplateRecordsKeys.Key(2);
// This key lies outside the @0 to @49 range that Cleanup clears for templates, so it has its own
// DELETE there.
constexpr int kTemplateRecordsLanguage = kTemplateRecordsKeys.Key(90);

// Runs template objects against a real repository and checks the result twice: through the class's
// own getters and through direct SQL on the tables. Arrange provides the object rows and a script
// language, most tests then call SaveNewTemplate and load the template again with CreateFromKey,
// and Cleanup removes the rows by key range. The tests share the fixture's db connection for SQL
// and its meta object for the templates. A new test has to keep its template keys within @0 to
// @49, or its rows stay behind.
class TemplateRecordsTest : public VxlTest::RepositorySuite {
protected:
    TemplateRecordsTest() : RepositorySuite(kTemplateRecordsKeys) {}

    // The object rows exist before any template is saved, under the name 'placeholder'. A
    // successful save replaces that name and a failed one must leave it, which the tests use to
    // tell the two apart.
    void Arrange() override {
        for (const int key : {kTemplateRecordsTemplate, kCopy}) {
            db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" +
                        std::to_string(key) + ", 'placeholder', 4)");
        }
        db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (@90, 'Groovy')");
    }
    void TearDown() override {
        // Only the failed-save test creates this index, so IF EXISTS lets the other tests pass
        // through here. It is dropped in TearDown because that also runs when an ASSERT ends the
        // test early; a leftover index would affect later tests.
        db->Execute("DROP INDEX IF EXISTS vx_test_unique_tem_line");
        RepositorySuite::TearDown();
    }
    // Clears each table these tests write to, by key and not by content, so it also works after a
    // half-finished test. One test calls it between loop passes, always followed by Arrange.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @49");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @0 AND @49");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @49");
        db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key BETWEEN @0 AND @49");
        db->Execute("DELETE FROM vx_dbc_default_template WHERE ddt_template_key BETWEEN @0 AND @49");
        db->Execute("DELETE FROM vx_script_language WHERE sl_key = @90");
    }

    // The expected rows in the tests follow this column order. A NULL column compares equal to
    // std::nullopt, and a template without a header gives an empty vector.
    std::vector<Row> Header(int key) {
        return db->Query("SELECT th_name, th_type, th_purpose, th_author, th_user_key, th_status, "
                         "th_script_language_key FROM vx_tem_header WHERE th_obj_key = " +
                         std::to_string(key));
    }
    // The 'F' row holds the access letter in ta_ind_1 ('W' or 'R') and the database type in
    // ta_val_1, where -1 means any database.
    std::vector<Row> AccessRow(int key) {
        return db->Query("SELECT ta_ind_1, ta_val_1 FROM vx_table_attributes WHERE ta_type = 'F' AND ta_obj_key = " +
                         std::to_string(key));
    }
    // The sort makes the result comparable with a fixed list, since SQL promises no row order
    // without it.
    std::vector<Row> SavedLines(int key) {
        return db->Query("SELECT tl_line_no, tl_line FROM vx_tem_line WHERE tl_obj_key = " + std::to_string(key) +
                         " ORDER BY tl_line_no");
    }
    // The count comes back as text, so tests compare it with "1" or "0". A missing result becomes
    // "", which matches neither and fails the check.
    std::string Count(const std::string& table, const std::string& where) {
        return db->Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).value_or("");
    }

    // A new DDL template for Teradata, named with a quote, saved.
    void SaveNewTemplate() {
        CVxlTemplateCom item(&meta, kTemplateRecordsTemplate, "O'Brien");
        // An ASSERT needs a void function and leaves only this helper, so the calling test still
        // continues after a failure here.
        ASSERT_TRUE(item.SetName("Ann's DDL"));
        ASSERT_TRUE(item.SetScriptLanguage(OperationType::DDL()));
        ASSERT_TRUE(item.SetDatabaseType(DbTeradata));
        ASSERT_TRUE(item.SetPurpose("it's for tables"));
        item.SetStatus("draft 'one'");
        ASSERT_TRUE(item.SetCodeLines("CREATE TABLE x\n(a INT)\n"));
        ASSERT_TRUE(item.Save()) << meta.lastError.str();
    }

    // Passed to each template object a test creates. After a failed call its lastError holds the
    // message that the assertions print.
    CVxlMetaCom meta;
};

TEST_P(TemplateRecordsTest, ANewTemplateIsStoredWithItsQuotesIntactAndReadBack) {
    SaveNewTemplate();
    // DDL is stored as type "6". The user key was never set and DDL is not a user-defined
    // language, so both key columns must be NULL.
    EXPECT_EQ(Header(kTemplateRecordsTemplate),
              (std::vector<Row>{{"Ann's DDL", "6", "it's for tables", "O'Brien", std::nullopt, "draft 'one'",
                                 std::nullopt}}));
    EXPECT_EQ(AccessRow(kTemplateRecordsTemplate), (std::vector<Row>{{"W", "4"}}));
    EXPECT_EQ(db->Scalar("SELECT oo_name FROM vx_obj_object WHERE oo_obj_key = @1"), "Ann's DDL");
    EXPECT_EQ(SavedLines(kTemplateRecordsTemplate), (std::vector<Row>{{"1", "CREATE TABLE x\n"}, {"2", "(a INT)\n"}}));
    // A first save fills th_created only. The change test depends on this: there, a th_updated
    // that is still NULL proves that no second write took place.
    EXPECT_EQ(Count("vx_tem_header", "th_obj_key = @1 AND th_updated IS NULL AND th_created IS NOT NULL"), "1");

    const TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read) << meta.lastError.str();
    const structVxlTemplate& record = read->GetRecord();
    EXPECT_EQ(record.name, "Ann's DDL");
    EXPECT_EQ(record.author, "O'Brien");
    EXPECT_EQ(record.purpose, "it's for tables");
    EXPECT_EQ(record.status, "draft 'one'");
    EXPECT_TRUE(record.scriptLanguage == OperationType::DDL());
    // A template has either a script language or a type letter. With a language set, the letter
    // stays 0.
    EXPECT_EQ(record.templateType, 0);
    EXPECT_EQ(record.databaseType, DbTeradata);
    EXPECT_FALSE(record.readOnly);
    // A NULL user key is none: the next save must not turn it into a key.
    EXPECT_EQ(record.userKey, 0);
}

TEST_P(TemplateRecordsTest, CodeIsReadInLineOrderTrimmedOnTheRight) {
    SaveNewTemplate();
    // Replaces the saved lines with rows inserted out of order, so the expected text can only come
    // from sorting by line number. Trailing blanks are cut, each row ends in one newline, and a
    // NULL row becomes an empty line.
    db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key = @1");
    db->Execute("INSERT INTO vx_tem_line VALUES (@1, 2, 'second   ')");
    db->Execute("INSERT INTO vx_tem_line VALUES (@1, 1, 'first')");
    db->Execute("INSERT INTO vx_tem_line VALUES (@1, 3, NULL)");
    TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read);
    // Starts as false so that the check below proves GetCodeLines set it.
    bool loaded = false;
    EXPECT_EQ(read->GetCodeLines(&loaded), "first\nsecond\n\n");
    EXPECT_TRUE(loaded);
}

// Here the stored code is read before it is replaced; the next test covers replacing it unread.
// Going from two lines to one also shows that the old second line is deleted and not just
// overwritten.
TEST_P(TemplateRecordsTest, SavedCodeLoadsBackAndASecondSaveReplacesIt) {
    SaveNewTemplate();
    TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read) << meta.lastError.str();
    EXPECT_EQ(read->GetCodeLines(), "CREATE TABLE x\n(a INT)\n");

    ASSERT_TRUE(read->SetCodeLines("DROP TABLE x\n"));
    ASSERT_TRUE(read->Save()) << meta.lastError.str();
    EXPECT_EQ(SavedLines(kTemplateRecordsTemplate), (std::vector<Row>{{"1", "DROP TABLE x\n"}}));
    const TemplatePointer reread = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(reread) << meta.lastError.str();
    EXPECT_EQ(reread->GetCodeLines(), "DROP TABLE x\n");
}

// Code set before the stored code was read replaces it, even when it is empty.
TEST_P(TemplateRecordsTest, CodeSetBeforeItIsReadReplacesTheStoredCode) {
    // The empty string is the critical case: it must count as code that was set, not as code that
    // is not loaded yet, or the old lines would survive the save.
    for (const char* code : {"", "DROP TABLE x\n"}) {
        SCOPED_TRACE(code);
        SaveNewTemplate();
        TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
        ASSERT_TRUE(read) << meta.lastError.str();
        ASSERT_TRUE(read->SetCodeLines(code));
        ASSERT_TRUE(read->Save()) << meta.lastError.str();
        const TemplatePointer reread = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
        ASSERT_TRUE(reread) << meta.lastError.str();
        EXPECT_EQ(reread->GetCodeLines(), CString(code));
        // Each pass saves the same key as a new template, so the rows must be back to their
        // starting state first.
        Cleanup();
        Arrange();
    }
}

TEST_P(TemplateRecordsTest, StoredRowsDecodeAsTheirKindOfTemplate) {
    // The text fields are pasted into the INSERT as SQL, so strings carry their own quotes and
    // NULL is written as a word. The defaults describe a template that is rejected, which is why
    // the first two cases stop after the database type.
    struct Case {
        const char* name;
        const char* type;           // th_type
        const char* languageKey;    // th_script_language_key
        const char* access;         // the 'F' row's ta_ind_1 and ta_val_1, or nullptr for no row
        const char* databaseType = "NULL";
        bool valid = false;
        int expectedDatabaseType = -1;
        char letter = 0;
        const char* languageName = "";
        bool readOnly = false;
    };
    // Type 14 is no database type and makes the whole template unreadable, while a missing access
    // row only means any database (-1). A legacy letter reports -1 although 6 is stored. A
    // language key without a language row still loads, with an empty name.
    const Case cases[] = {
        {"no type and no language", "'0'", "NULL", "'W'", "4"},
        {"script with an unknown database type", "'7'", "NULL", "'W'", "14"},
        {"script without an access row", "'7'", "NULL", nullptr, "NULL", true, -1},
        {"read-only script", "'7'", "NULL", "'R'", "2", true, DbSqlServer, 0, "", true},
        {"legacy letter", "'B'", "NULL", "'W'", "6", true, -1, 'B'},
        {"user-defined language", "'x'", "@90", "'W'", "-1", true, -1, 0, "Groovy"},
        {"user-defined language that is gone", "'x'", "@91", "'W'", "-1", true, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse key @1, so the rows of the previous case have to go before the next are
        // inserted.
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key = @1");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        db->Execute(std::string("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type, th_script_language_key) "
                                "VALUES (@1, 'stored', ") +
                    c.type + ", " + c.languageKey + ")");
        if (c.access != nullptr) {
            db->Execute(std::string("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                                    "VALUES (@1, 'F', ") +
                        c.access + ", " + c.databaseType + ")");
        }
        const TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
        // CreateFromKey returns null for a record it cannot decode, so the getters below run for
        // the valid cases only.
        ASSERT_EQ(read != nullptr, c.valid);
        if (read) {
            EXPECT_EQ(read->GetDatabaseType(), c.expectedDatabaseType);
            EXPECT_EQ(read->GetTemplateType(), c.letter);
            EXPECT_EQ(read->GetScriptLanguage().name, c.languageName);
            EXPECT_EQ(read->IsReadOnly(), c.readOnly);
            EXPECT_EQ(read->GetUserKey(), 0);
        }
    }
}

TEST_P(TemplateRecordsTest, ChangesAreWrittenOnlyWhenSomethingChanged) {
    SaveNewTemplate();
    TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read);
    // The identical name is no change: nothing is written, th_updated stays NULL.
    ASSERT_TRUE(read->SetName("Ann's DDL"));
    ASSERT_TRUE(read->Save());
    EXPECT_EQ(Count("vx_tem_header", "th_obj_key = @1 AND th_updated IS NULL"), "1");
    // Another letter case is a change.
    ASSERT_TRUE(read->SetName("ANN's DDL"));
    read->SetUserKey(12);
    // An empty status is stored as NULL, not as an empty string, as the header check below shows.
    read->SetStatus("");
    ASSERT_TRUE(read->SetScriptLanguage(OperationType::UserDefined(kTemplateRecordsLanguage, "Groovy")));
    ASSERT_TRUE(read->SetDatabaseType(-1));  // any database
    ASSERT_TRUE(read->Save()) << meta.lastError.str();
    // A user-defined language is stored as type "x" plus its key in th_script_language_key, unlike
    // DDL, which needs the type alone.
    EXPECT_EQ(Header(kTemplateRecordsTemplate), (std::vector<Row>{{"ANN's DDL", "x", "it's for tables", "O'Brien", "12",
                                                                   std::nullopt, kTemplateRecordsKeys.KeyText(90)}}));
    // Still a single row: the save changed the existing access row's value from 4 to -1 and left
    // no second one.
    EXPECT_EQ(AccessRow(kTemplateRecordsTemplate), (std::vector<Row>{{"W", "-1"}}));
    EXPECT_EQ(Count("vx_tem_header", "th_obj_key = @1 AND th_updated IS NOT NULL"), "1");

    // Only the code changed: the old lines go and the new ones are stored.
    ASSERT_TRUE(read->SetCodeLines("new\n"));
    ASSERT_TRUE(read->Save()) << meta.lastError.str();
    EXPECT_EQ(SavedLines(kTemplateRecordsTemplate), (std::vector<Row>{{"1", "new\n"}}));
}

TEST_P(TemplateRecordsTest, SettersRefuseWhatATemplateCannotHold) {
    // The record is built in memory and nothing is saved, so this test covers the setters' rules
    // alone.
    structVxlTemplate record;
    record.key = kTemplateRecordsTemplate;
    record.name = "stored";
    record.scriptLanguage = OperationType::DDL();
    CVxlTemplateCom item(&meta, record);
    EXPECT_FALSE(item.SetName(""));
    EXPECT_FALSE(item.SetAuthor(""));
    EXPECT_FALSE(item.SetDatabaseType(14));   // no database type
    EXPECT_FALSE(item.SetDatabaseType(-2));   // below "any database" (-1)
    EXPECT_FALSE(item.SetTemplateType('B'));  // a language is set
    EXPECT_FALSE(item.SetScriptLanguage(OperationType('z')));
    EXPECT_TRUE(item.SetPurpose(""));
    // A refused setter must leave the old value in place. The database type is still the record's
    // initial -1 after both 14 and -2 were refused.
    EXPECT_EQ(item.GetName(), "stored");
    EXPECT_EQ(item.GetDatabaseType(), -1);

    structVxlTemplate legacy = record;
    legacy.scriptLanguage = OperationType::None();
    legacy.templateType = 'P';
    CVxlTemplateCom letter(&meta, legacy);
    // The exclusion works in both directions: a template with a letter accepts no language and no
    // different letter. Setting the letter it already has succeeds.
    EXPECT_FALSE(letter.SetScriptLanguage(OperationType::DDL()));
    EXPECT_FALSE(letter.SetTemplateType('Q'));
    EXPECT_TRUE(letter.SetTemplateType('P'));

    // Another template's record, or one with another author, is not applied.
    structVxlTemplate other = record;
    // The copied record has the same key, so the author alone causes the refusal, and the new name
    // must not slip through.
    other.author = "someone else";
    other.name = "renamed";
    EXPECT_FALSE(item.UpdateFromRecord(other));
    EXPECT_EQ(item.GetName(), "stored");
}

TEST_P(TemplateRecordsTest, AReadOnlyTemplateIsNeverWritten) {
    SaveNewTemplate();
    TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read);
    // This sets the flag on the object only. The stored row keeps its 'W', as the last check of
    // the test confirms.
    read->SetReadOnly(true);
    EXPECT_FALSE(read->Save());
    EXPECT_FALSE(read->SetName("other"));
    // The status can be changed on a read-only template, unlike the name, but the change stays in
    // memory because Save still refuses.
    read->SetStatus("still settable");
    EXPECT_EQ(read->GetStatus(), "still settable");
    EXPECT_FALSE(read->Save());
    // 2 is the result for a read-only template, where a successful delete returns 0. Passing true
    // does not override the flag.
    EXPECT_EQ(read->Delete(true), 2);
    EXPECT_EQ(AccessRow(kTemplateRecordsTemplate), (std::vector<Row>{{"W", "4"}}));
}

TEST_P(TemplateRecordsTest, CopiesAndFindersSeeTheStoredTemplates) {
    SaveNewTemplate();
    TemplatePointer source = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(source);
    // The copy takes over author, database type and code, but starts with an empty status. The
    // source's code was never read in this test, so the copy has to obtain the stored lines
    // itself.
    TemplatePointer copy = CVxlTemplateCom::CreateCopy(*source, kCopy, "Bob's copy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetAuthor(), "O'Brien");
    EXPECT_EQ(copy->GetDatabaseType(), DbTeradata);
    EXPECT_TRUE(copy->GetStatus().IsEmpty());
    ASSERT_TRUE(copy->Save()) << meta.lastError.str();
    EXPECT_EQ(SavedLines(kCopy), (std::vector<Row>{{"1", "CREATE TABLE x\n"}, {"2", "(a INT)\n"}}));
    // A copy needs a name; an empty one gives a null pointer.
    EXPECT_FALSE(CVxlTemplateCom::CreateCopy(*source, kCopy + 1, ""));

    struct Case {
        const char* pattern;
        std::set<int> databaseTypes;
        bool succeeds = true;
        // Compared as a list, so the order counts too. The template comes before its copy both by
        // key and by name.
        std::vector<int> keys;
    };
    // An empty set of database types means no filter. In the third case -1 matches only templates
    // stored for any database; it is no wildcard, so the two Teradata templates are not found. One
    // invalid type fails the whole search.
    const Case cases[] = {
        {"Ann's%", {}, true, {kTemplateRecordsTemplate}},
        {"%'s%", {DbTeradata}, true, {kTemplateRecordsTemplate, kCopy}},
        {"%'s%", {DbOracle, -1}, true, {}},  // -1: any database
        {"%", {14}, false, {}},              // 14: no database type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<TemplatePointer> found;
        ASSERT_EQ(CVxlTemplateCom::FindByName(&meta, c.pattern, c.databaseTypes, found), c.succeeds)
            << meta.lastError.str();
        std::vector<int> keys;
        for (const TemplatePointer& item : found) {
            // A broad pattern such as "%" may also match templates that do not belong to this
            // test, so only its own keys are compared.
            if (item->GetKey() == kTemplateRecordsTemplate || item->GetKey() == kCopy) {
                keys.push_back(item->GetKey());
            }
        }
        EXPECT_EQ(keys, c.keys);
    }

    std::vector<TemplatePointer> found;
    ASSERT_TRUE(CVxlTemplateCom::FindByScriptLanguages(&meta, {OperationType::DDL()}, {DbTeradata}, found));
    // This counts everything found, without the key filter used above, so the repository must hold
    // no other DDL template for Teradata.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_FALSE(CVxlTemplateCom::FindByScriptLanguages(&meta, {OperationType::DDL()}, {}, found));  // not empty
    found.clear();
    // None is not accepted as a language to search for, whereas an empty list of languages is a
    // valid search that finds nothing.
    EXPECT_FALSE(CVxlTemplateCom::FindByScriptLanguages(&meta, {OperationType::None()}, {}, found));
    EXPECT_TRUE(CVxlTemplateCom::FindByScriptLanguages(&meta, {}, {}, found));
    EXPECT_TRUE(found.empty());
}

TEST_P(TemplateRecordsTest, DeleteRemovesEveryRowOfTheTemplate) {
    SaveNewTemplate();
    // Makes the template a default template of a connection, so the delete also has a row that
    // refers to the template to remove.
    db->Execute("INSERT INTO vx_dbc_default_template (ddt_connect_key, ddt_template_key, ddt_usage) "
                "VALUES (1, @1, '3')");
    TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Delete(false), 0) << meta.lastError.str();
    for (const auto& [table, where] : std::vector<std::pair<std::string, std::string>>{
             {"vx_obj_object", "oo_obj_key = @1"},
             {"vx_tem_header", "th_obj_key = @1"},
             {"vx_table_attributes", "ta_obj_key = @1"},
             {"vx_tem_line", "tl_obj_key = @1"},
             {"vx_dbc_default_template", "ddt_template_key = @1"}}) {
        EXPECT_EQ(Count(table, where), "0") << table;
    }
    // A new template was never stored: deleting it only forgets its changes.
    CVxlTemplateCom fresh(&meta, kCopy, "author");
    EXPECT_EQ(fresh.Delete(false), 0);
    // With its changes forgotten the object has nothing to write, so Save succeeds even though no
    // name was ever set.
    EXPECT_TRUE(fresh.Save());
}

TEST_P(TemplateRecordsTest, AFailedSaveLeavesTheRepositoryAsItWasAndCanBeRetried) {
    // A stored line with the number the first new line takes makes the line insert fail.
    db->Execute("CREATE UNIQUE INDEX vx_test_unique_tem_line ON vx_tem_line (tl_obj_key, tl_line_no)");
    db->Execute("INSERT INTO vx_tem_line VALUES (@1, 1, 'in the way')");
    {
        CVxlTemplateCom item(&meta, kTemplateRecordsTemplate, "author");
        ASSERT_TRUE(item.SetName("half"));
        ASSERT_TRUE(item.SetScriptLanguage(OperationType::DDL()));
        ASSERT_TRUE(item.SetCodeLines("line\n"));
        EXPECT_FALSE(item.Save());
        // 44 is the length of this message including its newline; whatever follows it in lastError
        // is not compared.
        EXPECT_EQ(meta.lastError.Left(44), "Attempt to insert template line has failed!\n");
        // Header, access row and object name belong to the same save as the lines, so a failure in
        // the lines must undo them all.
        EXPECT_TRUE(Header(kTemplateRecordsTemplate).empty());
        EXPECT_TRUE(AccessRow(kTemplateRecordsTemplate).empty());
        EXPECT_EQ(db->Scalar("SELECT oo_name FROM vx_obj_object WHERE oo_obj_key = @1"), "placeholder");

        // Once the obstacle is gone the same object stores the template in full.
        db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key = @1");
        // Succeeds only if the failed save kept the object's changes marked as unsaved; otherwise
        // it would write nothing and the header check below would fail.
        ASSERT_TRUE(item.Save()) << meta.lastError.str();
    }
    EXPECT_EQ(Header(kTemplateRecordsTemplate).size(), 1u);

    // An existing template whose line table is out of reach: a failed save keeps
    // the old header and lines.
    TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kTemplateRecordsTemplate);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->SetName("renamed"));
    ASSERT_TRUE(read->SetCodeLines("other\n"));
    {
        // The table is out of reach only while this object lives. The block ends before SavedLines
        // queries the same table.
        VxlTest::TableAway away(*db, "vx_tem_line");
        EXPECT_FALSE(read->Save());
    }
    EXPECT_EQ(db->Scalar("SELECT th_name FROM vx_tem_header WHERE th_obj_key = @1"), "half");
    EXPECT_EQ(SavedLines(kTemplateRecordsTemplate), (std::vector<Row>{{"1", "line\n"}}));
    // The same object is saved again without setting anything anew, so both the name and the code
    // must still be pending after the failure.
    ASSERT_TRUE(read->Save()) << meta.lastError.str();
    EXPECT_EQ(db->Scalar("SELECT th_name FROM vx_tem_header WHERE th_obj_key = @1"), "renamed");
    EXPECT_EQ(SavedLines(kTemplateRecordsTemplate), (std::vector<Row>{{"1", "other\n"}}));
}

// Runs each test once per configured data source. The last argument puts the source's name into
// the test name, so a failure shows which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Databases, TemplateRecordsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
