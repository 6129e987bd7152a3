// Reading the script languages over a row source: good rows, malformed rows, failing sources.
#include "TemplateEngine/ScriptLanguageRows.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

#include "LanguageSetText.h"

namespace {

using Orlevant::ScriptLanguageRow;
using Orlevant::ScriptLanguageSet;
using VxlTest::LanguageNames;

// Rows built in memory are fed through a fake row source into GetAllScriptLanguages, and the
// resulting set or exception is checked. A helper makes a well-formed row, and a second one alters
// a single property of it, so each table entry shows just its deviation. The source hands out a
// cursor over its own rows and can be told to fail at a chosen position. Good rows must extend the
// built-in languages, while a malformed row or a failing source must end the whole read with an
// exception.
constexpr SQLLEN kKeyBytes = sizeof(SQLINTEGER);

// A row with the name as UTF-16 in a buffer of capacity units, its length in bytes.
ScriptLanguageRow Row(SQLINTEGER key, const std::u16string& name, size_t capacity = 16) {
    // The indicator always states the full length of the name, even when the buffer holds less.
    // With \"abcdefgh\" and capacity 4, three units are copied, the fourth stays zero as the
    // terminator, and the indicator says 16 bytes for a buffer of 8. This is how the tests produce
    // a name that does not fit.
    ScriptLanguageRow row;
    row.key = key;
    row.keyIndicator = kKeyBytes;
    row.nameBuffer.assign(capacity, 0);
    std::copy_n(name.begin(), std::min(name.size(), capacity - 1), row.nameBuffer.begin());
    row.nameIndicator = static_cast<SQLLEN>(name.size() * sizeof(SQLWCHAR));
    return row;
}

template <typename Change>
ScriptLanguageRow Changed(ScriptLanguageRow row, Change change) {
    // The row was taken by value, so the change touches only this copy, and the call can stand
    // inside a table initializer.
    change(row);
    return row;
}

// Rows handed out in order; failAt makes the cursor throw when it reaches that row.
class RowList final : public Orlevant::ScriptLanguageRowSource {
public:
    // The default SIZE_MAX is a position that no cursor reaches, so such a source does not fail.
    explicit RowList(std::vector<ScriptLanguageRow> rows, size_t failAt = SIZE_MAX)
        : rows_(std::move(rows)), failAt_(failAt) {}

    std::shared_ptr<Orlevant::ScriptLanguageCursor> OpenCursor() override {
        // Position 0 has to be handled here: the cursor compares only after advancing, so its
        // first check is against 1.
        if (failAt_ == 0) {
            throw std::runtime_error("no rows to be had");
        }
        // The cursor refers to the rows of this object, so the source must outlive it.
        return std::make_shared<Cursor>(rows_, failAt_);
    }

private:
    class Cursor final : public Orlevant::ScriptLanguageCursor {
    public:
        Cursor(const std::vector<ScriptLanguageRow>& rows, size_t failAt) : rows_(rows), failAt_(failAt) {}
        bool AtEnd() const override { return position_ >= rows_.size(); }
        const ScriptLanguageRow& CurrentRow() const override { return rows_.at(position_); }
        void Next() override {
            // Throws on arrival at the row, before it can be read: with failAt 2, rows 0 and 1 are
            // delivered and the second advance fails.
            if (++position_ == failAt_) {
                throw std::runtime_error("connection lost");
            }
        }

    private:
        const std::vector<ScriptLanguageRow>& rows_;
        size_t failAt_;
        size_t position_ = 0;
    };

    std::vector<ScriptLanguageRow> rows_;
    size_t failAt_;
};

ScriptLanguageSet BuiltIns() { return ScriptLanguageSet(AllOperationTypes.begin(), AllOperationTypes.end()); }

// Inserts into a copy of the built-ins, as user-defined rows are expected to add to them and never
// to replace them.
ScriptLanguageSet BuiltInsAnd(std::initializer_list<OperationType> languages) {
    ScriptLanguageSet all = BuiltIns();
    all.insert(languages);
    return all;
}

TEST(ScriptLanguageRowsTest, RowsAddUserDefinedLanguagesToTheBuiltIns) {
    const struct {
        const char* name;
        std::vector<ScriptLanguageRow> rows;
        ScriptLanguageSet expected;
    } cases[] = {
        {"no rows", {}, BuiltIns()},
        {"two languages", {Row(7, u"Python"), Row(3, u"Perl")},
         BuiltInsAnd({OperationType::UserDefined(3, "Perl"), OperationType::UserDefined(7, "Python")})},
        {"non-ASCII names become UTF-8", {Row(1, u"Größe 表"), Row(2, u"\U0001F40D snake")},
         BuiltInsAnd({OperationType::UserDefined(1, "Größe 表"), OperationType::UserDefined(2, "\U0001F40D snake")})},
        {"a NULL name reads as empty", {Changed(Row(5, u"x"), [](auto& r) { r.nameIndicator = SQL_NULL_DATA; })},
         BuiltInsAnd({OperationType::UserDefined(5, "")})},
        {"a name without total length fills the buffer",
         {Changed(Row(6, u"abcdefghijklmnopqrstuvwxyz", 5),
                  [](auto& r) {
                      // The driver gives no total length here, so the text up to the terminator
                      // counts: a capacity of 5 leaves \"abcd\".
                      r.nameIndicator = SQL_NO_TOTAL;
                      // Permission to shorten belongs to the row. The same kind of row without
                      // this flag is among the refused ones in the next test.
                      r.nameMayBeCut = true;
                  })},
         BuiltInsAnd({OperationType::UserDefined(6, "abcd")})},
        {"a long name may be cut where the column allows it",
         {Changed(Row(8, u"abcdefgh", 4), [](auto& r) { r.nameMayBeCut = true; })},
         BuiltInsAnd({OperationType::UserDefined(8, "abc")})},
        {"an equal key keeps the first name", {Row(4, u"first"), Row(4, u"second")},
         BuiltInsAnd({OperationType::UserDefined(4, "first")})},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        RowList source(item.rows);
        const ScriptLanguageSet languages = Orlevant::GetAllScriptLanguages(source);
        // Compares the sets as text, which also reveals surplus languages that the loop below
        // would not notice.
        EXPECT_EQ(LanguageNames(languages), LanguageNames(item.expected));
        // Finding an element goes by its order, which ignores the name of a user-defined language.
        // The stored name is therefore compared on its own; for the repeated key 4 it must be
        // \"first\".
        for (const OperationType& language : item.expected) {
            const auto found = languages.find(language);
            ASSERT_NE(found, languages.end());
            EXPECT_EQ(found->name, language.name);
        }
    }
}

TEST(ScriptLanguageRowsTest, MalformedRowsAreRefused) {
    const struct {
        const char* name;
        ScriptLanguageRow row;
        const char* text;
    } cases[] = {
        {"a NULL key", Changed(Row(1, u"a"), [](auto& r) { r.keyIndicator = SQL_NULL_DATA; }),
         "Can't access null object"},
        {"a key of another size", Changed(Row(1, u"a"), [](auto& r) { r.keyIndicator = 8; }), "Data is not valid"},
        {"an odd name length", Changed(Row(1, u"a"), [](auto& r) { r.nameIndicator = 3; }), "Data is not valid"},
        {"a negative name length", Changed(Row(1, u"a"), [](auto& r) { r.nameIndicator = -7; }), "Data is not valid"},
        {"a name that does not fit", Row(1, u"abcdefgh", 4), "Data is not valid"},
        {"a name that fills the buffer without its end",
         Changed(Row(1, u"abc", 4), [](auto& r) { r.nameIndicator = SQL_NO_TOTAL; }), "Data is not valid"},
        {"a name column without buffer", Changed(Row(1, u"a"), [](auto& r) { r.nameBuffer.clear(); }),
         "Cannot get item count if no buffer is allocated"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The good row in front shows that a later bad row fails the whole read and is not
        // skipped. The expected texts follow the kind of defect: 3 bytes, for example, cannot be a
        // whole number of two-byte units.
        RowList source({Row(9, u"fine"), item.row});
        try {
            Orlevant::GetAllScriptLanguages(source);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), item.text);
        }
    }
}

TEST(ScriptLanguageRowsTest, ANameThatIsNoUtf16IsRefused) {
    // A high surrogate followed by \"x\" instead of a low one. Its length and buffer are in order,
    // so only the conversion to UTF-8 can refuse it, with a range_error and not the logic_error of
    // the malformed rows.
    RowList source({Row(1, std::u16string(1, u'\xD800') + u"x")});
    EXPECT_THROW(Orlevant::GetAllScriptLanguages(source), std::range_error);
}

// A source that fails part way must not pass for one with fewer languages.
TEST(ScriptLanguageRowsTest, AFailingSourceIsNotTakenForACompleteOne) {
    // Covers a failure on opening, after the first row and after the second.
    for (const size_t failAt : {0u, 1u, 2u}) {
        SCOPED_TRACE(failAt);
        RowList source({Row(1, u"a"), Row(2, u"b"), Row(3, u"c")}, failAt);
        EXPECT_THROW(Orlevant::GetAllScriptLanguages(source), std::runtime_error);
    }
}

}  // namespace
