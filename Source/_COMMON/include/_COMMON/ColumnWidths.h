// Widths of the repository's text columns in characters; a buffer bound to one holds one more.
#pragma once

namespace ColumnWidth {

// One-letter indicators and flags: "Y", a type or kind letter.
constexpr int Indicator = 1;
// Names of objects, columns, indexes, connections and pre-join sources, short and
// display names of objects, tablespaces, index spaces and rebuild frequencies.
constexpr int Name = 64;
// Descriptions of objects and source mappings.
constexpr int Description = 256;
// Data types of columns.
constexpr int DataType = 256;
// Display names of columns.
constexpr int ColumnDisplayName = 256;
// Display formats of columns.
constexpr int ColumnFormat = 64;
// Databases and schemas of targets and connections.
constexpr int DatabaseName = 1024;
// The source table and source column of a column.
constexpr int SourceName = 1024;
// Default values of columns.
constexpr int DefaultValue = 1024;
// Documentation, attribute and option texts, post-fix clauses, partitioning
// statements, code and script lines, parameter names and values, sequences.
constexpr int LongText = 4000;
// The data block size of a table.
constexpr int DataBlockSize = 24;
// Script types and the file extensions of script languages.
constexpr int ScriptType = 9;
// The type and indicator columns of the administration settings.
constexpr int AdminSetting = 64;
// The user names and passwords of a connection.
constexpr int Credential = 1024;
// The work directory and database home of a connection.
constexpr int DirectoryPath = 256;
// The login actions and prompts of a connection.
constexpr int LoginDialogue = 64;
// The text column of a selected pair of values.
constexpr int SelectedValue = 63;
// The work URL and work directory of a target.
constexpr int TargetLocation = 1024;

// ---- Procedure and script information ----
// Purposes of procedures and scripts.
constexpr int Purpose = 512;
// Status texts of procedures and scripts.
constexpr int Status = 192;
// A time read as text: "YYYY-MM-DD HH:MM:SS".
constexpr int TimestampText = 19;
}  // namespace ColumnWidth
