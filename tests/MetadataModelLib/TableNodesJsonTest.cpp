// Tables, changes and compare results written to JSON and read back, and the readers' errors.
#include "MetadataModelLib/ValidateTableNodes/TableNodesJson.h"

#include <gtest/gtest.h>

#include "JsonErrorCheck.h"

namespace {

using namespace Orlevant;
using VxlTest::ErrorKind;
using VxlTest::FailsWith;
using VxlTest::Json;

// Holds the JSON form of table changes, table records and compare results to fixed texts, in both
// directions. Values built in C++ are compared with parsed documents, and the same documents are
// read back and compared with the values, so a writer and a reader that are wrong in the same way
// still fail. Separate tables feed damaged documents to the readers and state the kind and text of
// the error. The sample table and its JSON text describe the same data and have to be edited
// together.
struct ChangeCase {
    const char* name;
    TableChange change;
    const char* json;
};

// A change travels as two members: changeType links to an enumerator under /Types/ChangeType, and
// data holds the fields of that change. A new kind of change needs a row here to be covered in
// both directions. The ü in one column name takes text outside ASCII through writer and reader.
const ChangeCase kChangeCases[] = {
    {"table creation", TableCreation{},
     R"({"changeType": {"_REF": "/Types/ChangeType/TableCreation"}, "data": {}})"},
    {"table information", TableAdditionalInformationChange{"k", "d", "e", "a"},
     R"({"changeType": {"_REF": "/Types/ChangeType/TableAdditionalInformationChange"}, "data": )"
     R"({"changedKey": "k", "changedDescription": "d", "expectedValue": "e", "actualValue": "a"}})"},
    {"column order", ColumnOrderChange{},
     R"({"changeType": {"_REF": "/Types/ChangeType/ColumnOrderChange"}, "data": {}})"},
    {"column deletion", ColumnDeletion{"gone"},
     R"({"changeType": {"_REF": "/Types/ChangeType/ColumnDeletion"}, "data": {"columnName": "gone"}})"},
    {"column addition", ColumnAddition{"neu_ü"},
     R"({"changeType": {"_REF": "/Types/ChangeType/ColumnAddition"}, "data": {"columnName": "neu_ü"}})"},
    {"column name", ColumnNameChange{"a", "b"},
     R"({"changeType": {"_REF": "/Types/ChangeType/ColumnNameChange"}, "data": )"
     R"({"columnName": "a", "actualColumnName": "b"}})"},
    {"column data type", ColumnDataTypeChange{"c", "int", "bigint"},
     R"({"changeType": {"_REF": "/Types/ChangeType/ColumnDataTypeChange"}, "data": )"
     R"({"columnName": "c", "dataType": "int", "actualDataType": "bigint"}})"},
    {"column information", ColumnAdditionalInformationChange{"c", "k", "d", "e", "a"},
     R"({"changeType": {"_REF": "/Types/ChangeType/ColumnAdditionalInformationChange"}, "data": )"
     R"({"columnName": "c", "changedKey": "k", "changedDescription": "d", "expectedValue": "e", "actualValue": "a"}})"},
};

TEST(TableNodesJsonTest, EveryChangeIsWrittenAndReadBack) {
    for (const ChangeCase& item : kChangeCases) {
        SCOPED_TRACE(item.name);
        // Writer and reader are checked separately against the literal text, not just against each
        // other.
        EXPECT_EQ(TableChangeToJson(item.change), Json(item.json));
        EXPECT_EQ(TableChangeFromJson(Json(item.json)), item.change);
    }
}

// TableCreation and ColumnOrderChange have no fields, so null or a number as data is accepted. The
// member itself still has to be there: the "no data" row below fails with "Key not found".
TEST(TableNodesJsonTest, ChangesWithoutPayloadDoNotReadTheirData) {
    EXPECT_EQ(TableChangeFromJson(Json(R"({"changeType": {"_REF": "/Types/ChangeType/TableCreation"}, "data": null})")),
              TableChange(TableCreation{}));
    EXPECT_EQ(TableChangeFromJson(Json(R"({"changeType": {"_REF": "/Types/ChangeType/ColumnOrderChange"}, "data": 3})")),
              TableChange(ColumnOrderChange{}));
}

// The error kind depends on what is broken. Missing keys and wrong JSON types are Json errors, a
// changeType that is not a link to a ChangeType enumerator is a Runtime error, and a bad percent
// escape in the link is a Uri error. Enumerator names are case-sensitive, so columnaddition is
// refused although ColumnAddition is accepted.
TEST(TableNodesJsonTest, MalformedChangesAreRefused) {
    const struct {
        const char* name;
        const char* json;
        ErrorKind kind;
        const char* text;
    } cases[] = {
        {"no data", R"({"changeType": {"_REF": "/Types/ChangeType/TableCreation"}})", ErrorKind::Json,
         "Key not found"},
        {"no change type", R"({"data": {}})", ErrorKind::Json, "Key not found"},
        {"not an object", "[]", ErrorKind::Json, "not an object"},
        {"a plain string as change type", R"({"changeType": "ColumnAddition", "data": {"columnName": "c"}})",
         ErrorKind::Runtime, R"(node '"ColumnAddition"' is not a LinkNode)"},
        {"an identifier in other case",
         R"({"changeType": {"_REF": "/Types/ChangeType/columnaddition"}, "data": {"columnName": "c"}})",
         ErrorKind::Runtime, "link node '/Types/ChangeType/columnaddition' not a link to a value of enum 'ChangeType'"},
        {"another enumeration", R"({"changeType": {"_REF": "/Types/Other/ColumnAddition"}, "data": {}})",
         ErrorKind::Runtime, "link node '/Types/Other/ColumnAddition' not a link to enum 'ChangeType'"},
        {"a missing payload member",
         R"({"changeType": {"_REF": "/Types/ChangeType/ColumnDeletion"}, "data": {"name": "c"}})", ErrorKind::Json,
         "Key not found"},
        {"a payload member that is no string",
         R"({"changeType": {"_REF": "/Types/ChangeType/ColumnDeletion"}, "data": {"columnName": 1}})",
         ErrorKind::Json, "not a string"},
        {"data that is no object",
         R"({"changeType": {"_REF": "/Types/ChangeType/ColumnDeletion"}, "data": "c"})", ErrorKind::Json,
         "not an object"},
        {"the actual name is read before the repository's",
         R"({"changeType": {"_REF": "/Types/ChangeType/ColumnNameChange"}, "data": )"
         R"({"columnName": 1, "actualColumnName": 2}})",
         ErrorKind::Json, "not a string"},
        {"a broken escape in the link", R"({"changeType": {"_REF": "/Types/ChangeType/%G1"}, "data": {}})",
         ErrorKind::Uri, "Invalid hexadecimal digit"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The text matters beside the kind, because several rows fail with the same kind for
        // different reasons.
        EXPECT_TRUE(FailsWith([&] { TableChangeFromJson(Json(item.json)); }, item.kind, item.text));
    }
}

// Has one column without additional information and one with an item, so the empty and the filled
// list are both covered. A fresh value is built on every call, so the tests share no state through
// it.
TableInformation SampleTable() {
    return {"cat",
            "dbo",
            "orders_ä",
            {{"compression", "Compression", "page"}, {"partitioned", "Partitioned", "no"}},
            {{"id", "int", {}}, {"amount", "decimal(10,2)", {{"nullable", "Nullable", "yes"}}}}};
}

// The piece with decimal(10,2) needs the delimiter j: the bracket and quote after the 2 would
// otherwise end the raw string early. The other pieces contain no such pair.
const char* const kSampleTableJson =
    R"({"catalog": "cat", "schema": "dbo", "name": "orders_ä", "additionalInformation": [)"
    R"({"key": "compression", "description": "Compression", "value": "page"},)"
    R"({"key": "partitioned", "description": "Partitioned", "value": "no"}], "columns": [)"
    R"({"name": "id", "dataType": "int", "additionalInformation": []},)"
    R"j({"name": "amount", "dataType": "decimal(10,2)", "additionalInformation": [)j"
    R"({"key": "nullable", "description": "Nullable", "value": "yes"}]}]})";

// Covers the whole nesting, from the compare result down to a single item, and the difference
// between no table, written as null, and a table whose lists are empty.
TEST(TableNodesJsonTest, RecordsAreWrittenInOrderAndReadBack) {
    // The addition of b stands before the deletion of a, so sorting the changes by name or by kind
    // would show up as a difference.
    const TableInformationCompareResult withTable{SampleTable(), {ColumnAddition{"b"}, ColumnDeletion{"a"}}};
    const struct {
        const char* name;
        TableInformationCompareResult result;
        // A std::string, because the last row joins its text at run time; a pointer into that
        // temporary would dangle once the table is built.
        std::string json;
    } cases[] = {
        {"no actual table and no changes", {}, R"({"actualTable": null, "changes": []})"},
        {"an empty table", {TableInformation{"", "", "t", {}, {}}, {}},
         R"({"actualTable": {"catalog": "", "schema": "", "name": "t", "additionalInformation": [], "columns": []},)"
         R"( "changes": []})"},
        {"a table and changes in order", withTable,
         std::string(R"({"actualTable": )") + kSampleTableJson +
             R"(, "changes": [{"changeType": {"_REF": "/Types/ChangeType/ColumnAddition"}, "data": {"columnName": "b"}},)"
             R"({"changeType": {"_REF": "/Types/ChangeType/ColumnDeletion"}, "data": {"columnName": "a"}}]})"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(CompareResultToJson(item.result), Json(item.json));
        EXPECT_EQ(CompareResultFromJson(Json(item.json)), item.result);
    }
    EXPECT_EQ(TableInformationToJson(SampleTable()), Json(kSampleTableJson));
    EXPECT_EQ(TableInformationFromJson(Json(kSampleTableJson)), SampleTable());
    // Copied out of the table, since SampleTable() returns a temporary that is gone after this
    // statement. The second column is taken because it has an item to carry.
    const ColumnInformation column = SampleTable().columns[1];
    // A round trip is enough for the two inner records: their exact text is already fixed by the
    // table's JSON above.
    EXPECT_EQ(ColumnInformationFromJson(ColumnInformationToJson(column)), column);
    const AdditionalInformationItem item = column.additionalInformation[0];
    EXPECT_EQ(AdditionalInformationItemFromJson(AdditionalInformationItemToJson(item)), item);
}

// Each row damages one member of an otherwise acceptable document. For actualTable only null
// stands for "no table", so the number 1 is refused; a null name is likewise refused, not read as
// an empty text.
TEST(TableNodesJsonTest, MalformedRecordsAreRefused) {
    const struct {
        const char* name;
        // A callable instead of a text, because the rows go through different readers.
        std::function<void()> read;
        ErrorKind kind;
        const char* text;
    } cases[] = {
        {"compare result without actualTable", [] { CompareResultFromJson(Json(R"({"changes": []})")); },
         ErrorKind::Json, "Key not found"},
        {"compare result without changes", [] { CompareResultFromJson(Json(R"({"actualTable": null})")); },
         ErrorKind::Json, "Key not found"},
        {"changes that are no array", [] { CompareResultFromJson(Json(R"({"actualTable": null, "changes": {}})")); },
         ErrorKind::Json, "not an array"},
        {"an actual table that is no object", [] { CompareResultFromJson(Json(R"({"actualTable": 1, "changes": []})")); },
         ErrorKind::Json, "not an object"},
        {"a table without columns",
         [] { TableInformationFromJson(Json(R"({"catalog": "", "schema": "", "name": "", "additionalInformation": []})")); },
         ErrorKind::Json, "Key not found"},
        {"a table name that is no string",
         [] { TableInformationFromJson(Json(R"({"catalog": "", "schema": "", "name": null, "additionalInformation": [],)"
                                            R"( "columns": []})")); },
         ErrorKind::Json, "not a string"},
        {"a column whose information is no array",
         [] { ColumnInformationFromJson(Json(R"({"name": "c", "dataType": "int", "additionalInformation": "x"})")); },
         ErrorKind::Json, "not an array"},
        {"an item without value",
         [] { AdditionalInformationItemFromJson(Json(R"({"key": "k", "description": "d"})")); }, ErrorKind::Json,
         "Key not found"},
        {"a list element that is no object", [] { TableChangesFromJson(Json("[1]")); }, ErrorKind::Json,
         "not an object"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_TRUE(FailsWith(item.read, item.kind, item.text));
    }
}

}  // namespace
