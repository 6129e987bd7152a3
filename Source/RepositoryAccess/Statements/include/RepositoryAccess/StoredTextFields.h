// StoredTextFields: one declaration of each stored text field, shared by its writer and its readers.
#pragma once

#include <span>

#include "Platform/Mfc/CString.h"

// What bytes a field's value may hold.
enum class StoredEncoding {
    Bytes,  // handed on as stored; its users convert them themselves
    Utf8,   // put into statements and paths: UTF-8 only, else a driver's re-encoding names something else
};

// How a field's value sits in what its row stores.
enum class StoredFraming {
    Whole,        // the column holds the value, nothing else
    Continued,    // a value longer than its column goes on in a continuation that a marker at its start announces
    OptionValue,  // a length-prefixed entry of the option text of the column; width is that text's
    ViewFramed,   // continued, and followed by its end marker and the user's definition of the view (ViewTextFrame)
    Pieces,       // cut between characters into one piece per column of pieces, in order; width is theirs together
};

// One stored text field: where it is kept, how many characters (UTF-8 code points,
// as PostgreSQL counts them) its reader takes, which bytes it may hold and how it
// is framed. Its writer refuses by the same rule its readers apply, so what was
// written with success reads back as written.
struct StoredTextField {
    const char* table;
    const char* column;
    int width;
    StoredEncoding encoding;
    StoredFraming framing;
    // The rows of the table that hold the field, where its column holds others too.
    const char* rows = "";
    // The columns of a Pieces field in text order, column first.
    std::span<const char* const> pieces = {};
};

namespace StoredText {

// The texts of a target, which name the database, schema and folders its statements use.
extern const StoredTextField TargetName;
extern const StoredTextField TargetDatabase;
extern const StoredTextField TargetSchema;
extern const StoredTextField TargetWorkUrl;
extern const StoredTextField TargetWorkDirectory;
extern const StoredTextField TargetAttributes;
// The name of a UI configuration, by which it is looked up, and its document.
extern const StoredTextField UiConfigName;
extern const StoredTextField UiConfigDocument;
// The option text of an object type, which keeps the icon file name among its entries.
extern const StoredTextField ObjectTypeOptions;
// An action program of a load table.
extern const StoredTextField LoadActionProgram;
// The standard and custom generation spec and where clause of a table.
extern const StoredTextField GenerationSpec;
extern const StoredTextField WhereClause;
extern const StoredTextField CustomGenerationSpec;
extern const StoredTextField CustomWhereClause;
// The standard generation spec and where clause of a view, which share their
// columns with the user's definition of the view.
extern const StoredTextField ViewGenerationSpec;
extern const StoredTextField ViewWhereClause;
// The texts of a template's header; the template engine converts their bytes.
extern const StoredTextField TemplateName;
extern const StoredTextField TemplateAuthor;
extern const StoredTextField TemplatePurpose;
extern const StoredTextField TemplateStatus;
// The text of the script assigned to an object.
extern const StoredTextField ScriptAssignmentText;
// The name and description of a dimension hierarchy.
extern const StoredTextField HierarchyName;
extern const StoredTextField HierarchyDescription;
// The one-letter type of a script.
extern const StoredTextField ScriptType;
// The name of a column of a table of any type, by which its business-key and
// history roles are written and read back.
extern const StoredTextField ColumnName;
// The tables and columns a relationship joins, by name, as its joins are generated.
extern const StoredTextField RelationshipParentTable;
extern const StoredTextField RelationshipParentColumn;
extern const StoredTextField RelationshipChildTable;
extern const StoredTextField RelationshipChildColumn;

// The name of a column of an index, and of a table an export reads from.
extern const StoredTextField IndexColumnName;
extern const StoredTextField ExportSourceTable;
// The name of a job, as its runs record it.
extern const StoredTextField JobRunName;
// The description of an object of any type, written to its target as a comment.
extern const StoredTextField ObjectDescription;
// The work directory of a connection, where exports and loads put their files.
extern const StoredTextField ConnectionWorkDirectory;
// The tablespace and index tablespace the objects of a type are created in.
extern const StoredTextField ObjectTypeTablespace;
extern const StoredTextField ObjectTypeIndexTablespace;
// A standard column of the generated tables, and the name it is given by default.
extern const StoredTextField DefaultNameColumn;
extern const StoredTextField DefaultName;
// The source strategy of a column, written to the target as the column's comment.
extern const StoredTextField ColumnSourceStrategy;
// The name the user gave an object type.
extern const StoredTextField ObjectTypeDescription;
// The texts of a column of a table of any type, as its column query reads them
// (its name and source strategy are declared above).
extern const StoredTextField ColumnDataType;
extern const StoredTextField ColumnNullsFlag;
extern const StoredTextField ColumnFormat;
extern const StoredTextField ColumnDisplayName;
extern const StoredTextField ColumnCaseFlag;
extern const StoredTextField ColumnCompressFlag;
extern const StoredTextField ColumnCompressValue;
extern const StoredTextField ColumnDefaultValue;
extern const StoredTextField ColumnNumericFlag;
extern const StoredTextField ColumnSourceTable;
extern const StoredTextField ColumnSourceColumn;
extern const StoredTextField ColumnTransformType;
extern const StoredTextField ColumnTransformCode;
extern const StoredTextField ColumnAttributes;
extern const StoredTextField ColumnJoinFlag;
extern const StoredTextField ColumnKeyType;
extern const StoredTextField ColumnPreJoinSource;
extern const StoredTextField ColumnAdditiveFlag;
extern const StoredTextField ColumnZeroKeyValue;
extern const StoredTextField ColumnEulFlag;
extern const StoredTextField ColumnArtificialKeyFlag;
// The documentation texts of a column, number 1 to ColumnDocumentationCount.
constexpr int ColumnDocumentationCount = 16;
const StoredTextField& ColumnDocumentation(int number);
// The storage texts of a table's row: its post-fix clause, storage options, index
// space, data block size and partitioning statements, and its one-letter indicators.
extern const StoredTextField TablePostFix;
extern const StoredTextField TableStorageAttributes;
extern const StoredTextField TableIndexSpace;
extern const StoredTextField TableDataBlockSize;
extern const StoredTextField TablePartitionFunction;
extern const StoredTextField TablePartitionScheme;
extern const StoredTextField TableMultisetIndicator;
extern const StoredTextField TableFallbackIndicator;
extern const StoredTextField TableTypeIndicator;
extern const StoredTextField TableBufferPoolIndicator;
// The one-letter code of a table's primary index or distribution.
extern const StoredTextField TablePrimaryIndexCode;
// The where clause a view or dimension view is created with.
extern const StoredTextField ViewWhere;
// The Teradata locking clause a view is created with.
extern const StoredTextField ViewLockMode;
// The texts of an index's header: its name, option text and rebuild frequency,
// and its one-letter kind and flags.
extern const StoredTextField IndexName;
extern const StoredTextField IndexOptions;
extern const StoredTextField IndexRebuildFrequency;
extern const StoredTextField IndexType;
extern const StoredTextField IndexUnique;
extern const StoredTextField IndexActive;
extern const StoredTextField IndexClustered;
extern const StoredTextField IndexPreDrop;
// The texts of an index's header that only its create and drop statements read:
// its tablespace, hash distribution, ordering and filter, and its one-letter key
// type, foreign flag, partition type and buffer pool; and the foreign table and
// column of an index's column.
extern const StoredTextField IndexKeyType;
extern const StoredTextField IndexForeignFlag;
extern const StoredTextField IndexTablespace;
extern const StoredTextField IndexPartitionType;
extern const StoredTextField IndexBufferPool;
extern const StoredTextField IndexHashDistribution;
extern const StoredTextField IndexHashOrderBy;
extern const StoredTextField IndexWhere;
extern const StoredTextField IndexForeignTable;
extern const StoredTextField IndexForeignColumn;
// The texts of a view's replica: its name, the database and schema it is made in
// without a target, its description, where clause, attribute text and locking
// clause, and its one-letter active flag and type indicator.
extern const StoredTextField ViewReplicaName;
extern const StoredTextField ViewReplicaDatabase;
extern const StoredTextField ViewReplicaSchema;
extern const StoredTextField ViewReplicaDescription;
extern const StoredTextField ViewReplicaActive;
extern const StoredTextField ViewReplicaWhere;
extern const StoredTextField ViewReplicaTypeIndicator;
extern const StoredTextField ViewReplicaAttributes;
extern const StoredTextField ViewReplicaLockMode;
// The other texts of a connection's row: its name and type letter, how and where it
// connects, its database home, login dialogue and attribute texts; cut, they name
// another source, folder or prompt.
extern const StoredTextField ConnectionName;
extern const StoredTextField ConnectionType;
extern const StoredTextField ConnectionMethod;
extern const StoredTextField ConnectionHost;
extern const StoredTextField ConnectionDatabaseLink;
extern const StoredTextField ConnectionDatabase;
extern const StoredTextField ConnectionOdbcSource;
extern const StoredTextField ConnectionDatabaseHome;
extern const StoredTextField ConnectionPreLoginAction;
extern const StoredTextField ConnectionLoginPrompt;
extern const StoredTextField ConnectionPasswordPrompt;
extern const StoredTextField ConnectionPostLoginAction;
extern const StoredTextField ConnectionCommandPrompt;
extern const StoredTextField ConnectionTelnetAttributes;
extern const StoredTextField ConnectionAttributes;
extern const StoredTextField ConnectionConnectString;
extern const StoredTextField ConnectionServer;
// The user names and passwords of a connection and its authentication settings,
// which hold the wallet login: cut, they log in as another user or not at all.
extern const StoredTextField ConnectionExtractUser;
extern const StoredTextField ConnectionExtractPassword;
extern const StoredTextField ConnectionAdminUser;
extern const StoredTextField ConnectionAdminPassword;
extern const StoredTextField ConnectionAuthentication;
// The table name of an object of a table-based type, found by its short name; a
// load table's is wider.
extern const StoredTextField ObjectTableName;
extern const StoredTextField LoadTableName;
// The name of an object, as the objects that use a procedure are listed.
extern const StoredTextField ObjectName;
// The name of a repository parameter, by which "$P<name>$" tokens find it, and its
// value, which those tokens put into statements.
extern const StoredTextField ParameterName;
extern const StoredTextField ParameterValue;
// The value of an extended property, which "$VXL_EXP_<name>$" tokens put into statements.
extern const StoredTextField ExtendedPropertyValue;
// The texts of a scheduler's row: its type letter, name, host, user, stop message
// and the times it started, was last active and stopped, as the driver renders them.
extern const StoredTextField SchedulerType;
extern const StoredTextField SchedulerName;
extern const StoredTextField SchedulerHost;
extern const StoredTextField SchedulerUser;
extern const StoredTextField SchedulerStopMessage;
extern const StoredTextField SchedulerStartDate;
extern const StoredTextField SchedulerActiveDate;
extern const StoredTextField SchedulerStopDate;
// The secret with which service requests are signed.
extern const StoredTextField SharedSecret;
// The statistics commands stored for all indexes in the default row's columns
// ta_text_9 to ta_text_11; the others of that row, and those of a table's row,
// are the texts of attribute requests 5 to 8 and 10.
extern const StoredTextField IndexAnalyzeCommand;
extern const StoredTextField IndexQuickAnalyzeCommand;
extern const StoredTextField IndexStatisticsCommand;
// The texts of an OLAP dimension and its attributes, from which the hierarchy
// copier makes an OLAP hierarchy and its levels, and the texts it stores there.
extern const StoredTextField OlapDimensionName;
extern const StoredTextField OlapSourceTable;
extern const StoredTextField OlapAttributeName;
extern const StoredTextField OlapAttributeAlternateName;
extern const StoredTextField OlapAttributeDescription;
extern const StoredTextField OlapHierarchyName;
extern const StoredTextField OlapHierarchyAlternateName;
extern const StoredTextField OlapHierarchyDescription;
extern const StoredTextField OlapLevelName;
extern const StoredTextField OlapLevelAlternateName;
extern const StoredTextField OlapLevelDescription;

// A line of the code of a procedure, script or template, as its save stores it and
// its reader hands it on. A procedure's lines are run as statements of the
// repository's driver, so they must be UTF-8; the script and template lines go to
// programs that take their bytes.
extern const StoredTextField ProcedureLine;
extern const StoredTextField ScriptLine;
extern const StoredTextField TemplateLine;

// The type letter of a row of the repository's administration settings, and the
// indicators 1 to 8 of its 'C' row, of which the first letter is read: nullptr for
// another number.
extern const StoredTextField MetaAdminType;
const StoredTextField* MetaAdminIndicator(int number);
// The usage code of pair 1 to 12 of an object's template links, one letter that
// names the usage: nullptr for another number.
const StoredTextField* TemplateLinkCode(int pair);
// The JSON settings texts of an object and of its columns.
extern const StoredTextField ObjectAttributeJson;
extern const StoredTextField ColumnAttributeJson;
// The texts of an object's row in its type's table. The short name goes into the
// name of the object's sequence, the tablespaces into its statements; the
// documentation is numbered 1 to 16 (nullptr for another number).
extern const StoredTextField ObjectShortName;
extern const StoredTextField ObjectDisplayName;
extern const StoredTextField ObjectTablespace;
extern const StoredTextField ObjectSecondTablespace;
const StoredTextField* ObjectDocumentation(int number);
// The sequence that fills a table's artificial key.
extern const StoredTextField ArtificialKeySequence;
// The other texts of a procedure's and a script's header as their information
// readers take them (their names are declared below): lock and type letters,
// purpose, author, status, the times it was created, last changed and compiled as
// the driver renders them, and documentation.
extern const StoredTextField ProcedureLockIndicator;
extern const StoredTextField ProcedureType;
extern const StoredTextField ProcedurePurpose;
extern const StoredTextField ProcedureAuthor;
extern const StoredTextField ProcedureStatus;
extern const StoredTextField ProcedureCreateTime;
extern const StoredTextField ProcedureUpdateTime;
extern const StoredTextField ProcedureCompileTime;
extern const StoredTextField ProcedureDocumentation;
extern const StoredTextField ScriptLockIndicator;
extern const StoredTextField ScriptPurpose;
extern const StoredTextField ScriptAuthor;
extern const StoredTextField ScriptStatus;
extern const StoredTextField ScriptCreateTime;
extern const StoredTextField ScriptUpdateTime;
extern const StoredTextField ScriptCompileTime;
extern const StoredTextField ScriptDocumentation;
// The name of a repository user, as the headers name who changed them last.
extern const StoredTextField UserName;
// Whether a procedure runs on a connection of its own: "Y" in its settings row.
extern const StoredTextField ProcedureOwnConnectionFlag;
// The other texts of a user-defined object type's row: its one-letter code, the
// prefix and postfix of its objects' names, its visibility and class letters and
// its index option text.
extern const StoredTextField ObjectTypeShortCode;
extern const StoredTextField ObjectTypePrefix;
extern const StoredTextField ObjectTypePostfix;
extern const StoredTextField ObjectTypeVisible;
extern const StoredTextField ObjectTypeClass;
extern const StoredTextField ObjectTypeIndexOptions;
// The description of a source mapping, which its object takes as its own.
extern const StoredTextField SourceMappingDescription;
// The schema and table a dimension hierarchy is kept in.
extern const StoredTextField HierarchyTableSchema;
extern const StoredTextField HierarchyTableName;
// The type of a UI configuration, by which its readers tell its use.
extern const StoredTextField UiConfigType;
// A template's one-letter type and its access letter ("R" for read-only).
extern const StoredTextField TemplateType;
extern const StoredTextField TemplateAccess;

// The texts of a load table's or export's row that both keep under one column name:
// the schema the table is created in, where its rows come from and the files it
// reads or writes. Cut, they name another table, file or folder, or drop a condition.
extern const StoredTextField ObjectSchema;
extern const StoredTextField SourceSchema;
extern const StoredTextField SourceColumns;
extern const StoredTextField SourceWhereClause;
extern const StoredTextField SourceViewName;
extern const StoredTextField SourceFromTable;
extern const StoredTextField SourceViewTable;
extern const StoredTextField SourceViewColumns;
extern const StoredTextField PreActionIndicator;
extern const StoredTextField PreActionSql;
extern const StoredTextField TransformIndicator;
extern const StoredTextField NonMandatoryIndicator;
extern const StoredTextField MissingColumnAction;
extern const StoredTextField FileName;
extern const StoredTextField FilePath;
extern const StoredTextField TriggerName;
extern const StoredTextField TriggerPath;
extern const StoredTextField TriggerDelimiter;
extern const StoredTextField FileDelimiter;
// The texts only a load table's row keeps; the source tables of a load table and
// of an export are apart because the OLAP tables keep a narrower column of that name.
extern const StoredTextField LoadSourceTables;
extern const StoredTextField LoadTableType;
extern const StoredTextField LoadStatement;
extern const StoredTextField LoadOptions;
extern const StoredTextField LoadWaitAction;
extern const StoredTextField LoadFileNameRename;
extern const StoredTextField LoadFilePathRename;
extern const StoredTextField LoadTriggerNameRename;
extern const StoredTextField LoadTriggerPathRename;
extern const StoredTextField LoadTriggerPrefix;
extern const StoredTextField LoadFileHeaderLine;
extern const StoredTextField LoadFileParsed;
// The texts only an export's row keeps; its trigger parameters are numbered 1 to 3
// (nullptr for another number).
extern const StoredTextField ExportSourceTables;
extern const StoredTextField ExportType;
extern const StoredTextField ExportActive;
extern const StoredTextField ExportCreated;
extern const StoredTextField ExportUpdated;
extern const StoredTextField ExportStatement;
extern const StoredTextField ExportAuthor;
extern const StoredTextField ExportDbCreated;
extern const StoredTextField ExportDbModified;
extern const StoredTextField ExportCompressIndicator;
extern const StoredTextField ExportCompressName;
extern const StoredTextField ExportCompressPath;
extern const StoredTextField ExportCompressParameters;
extern const StoredTextField ExportOptions;
extern const StoredTextField ExportFromClause;
extern const StoredTextField ExportFormat;
extern const StoredTextField ExportRoutine;
extern const StoredTextField ExportComments;
extern const StoredTextField ExportHeaderRowIndicator;
extern const StoredTextField ExportEnclosedBy;
const StoredTextField* ExportTriggerParameter(int number);
// The names of a script, a procedure and a script language, and the file
// extension of a script language, which names the files its scripts are run from.
extern const StoredTextField ScriptName;
extern const StoredTextField ProcedureName;
extern const StoredTextField ScriptLanguageName;
extern const StoredTextField ScriptLanguageFileExtension;

// The text of a numbered attribute request of an object's settings rows, and of
// its source-mapping form: nullptr for a number that has none.
const StoredTextField* AttributeRequestText(int request);
const StoredTextField* SourceMappingRequestText(int request);

// Every declared field, for checks that must cover them all.
std::span<const StoredTextField* const> AllFields();

}  // namespace StoredText

// The columns that hold field's value, in text order: its column, or a Pieces field's pieces.
std::span<const char* const> ColumnsOf(const StoredTextField& field);
// The characters each of those columns holds of the value.
int ColumnWidthOf(const StoredTextField& field);

// "<table>.<column>", followed by " where <rows>" for a field of some rows only:
// how checks name field.
CString StoredFieldName(const StoredTextField& field);
