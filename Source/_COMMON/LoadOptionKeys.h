// The keys of a load table's option text and the members they set, shared by its parser and composer.
#pragma once

#include "_COMMON/LoadTableOptions.h"

struct LoadOptionFlag {
    const char* key;
    int structVxlLoadOptionSettings::*member;
};

// The file-load flags in the order Teradata file loads write them.
inline constexpr LoadOptionFlag kTeradataFileLoadFlags[] = {
    {"LOAD_NEWEST", &structVxlLoadOptionSettings::loadNewest},
    {"LOG_DETAIL", &structVxlLoadOptionSettings::logDetail},
    {"FILE_LOOP", &structVxlLoadOptionSettings::fileLoop},
    {"DSS_LOAD_FILE", &structVxlLoadOptionSettings::dssLoadFile},
    {"HEAD_TAIL_VALIDATE", &structVxlLoadOptionSettings::headTailValidate},
    {"FAIL_INCOMPLETE_LOAD", &structVxlLoadOptionSettings::failIncompleteLoad},
    {"AUDIT_ACTION", &structVxlLoadOptionSettings::auditAction},
};

// The flags besides the file-load ones that a parse reads.
inline constexpr LoadOptionFlag kOtherLoadFlags[] = {
    {"COMPRESS_ON_RENAME", &structVxlLoadOptionSettings::compressOnRename},
    {"DISTINCT", &structVxlLoadOptionSettings::distinct},
};

struct LoadOptionTextEntry {
    const char* key;
    CString structVxlLoadOptionSettings::*member;
};

// Text entries read into one member each; without a well-formed entry the member
// keeps its default.
inline constexpr LoadOptionTextEntry kLoadTextEntries[] = {
    {"REC_DELIM", &structVxlLoadOptionSettings::recordDelimiter},
    {"NULLASNS", &structVxlLoadOptionSettings::nullAsNs},
    {"MODIFIER", &structVxlLoadOptionSettings::modifier},
    {"OPTIONS", &structVxlLoadOptionSettings::fileOptions},
    {"FILEFMT", &structVxlLoadOptionSettings::fileFormat},
    {"ROUTINE", &structVxlLoadOptionSettings::routine},
    {"LOAD_OPTION", &structVxlLoadOptionSettings::loadOption},
    {"INSERT_HINT", &structVxlLoadOptionSettings::insertHint},
    {"NATIVEOPTION", &structVxlLoadOptionSettings::nativeOption},
    {"TPTMODE", &structVxlLoadOptionSettings::tptMode},
    {"TPTLOAATT", &structVxlLoadOptionSettings::tptLoadAttributes},
    {"TPTODBCATT", &structVxlLoadOptionSettings::tptOdbcAttributes},
    {"MINSESSION", &structVxlLoadOptionSettings::minSessions},
    {"MAXSESSION", &structVxlLoadOptionSettings::maxSessions},
    {"MEM_SIZE", &structVxlLoadOptionSettings::memSize},
    {"LJNAME", &structVxlLoadOptionSettings::ljName},
    {"TBOPT", &structVxlLoadOptionSettings::tbOpt},
    {"TLOPT", &structVxlLoadOptionSettings::tlOpt},
    {"TruncOption~", &structVxlLoadOptionSettings::truncateOption},
    {"SQOOPGENERICOPT", &structVxlLoadOptionSettings::sqoopGenericOptions},
    {"SQOOPTOOLOPT", &structVxlLoadOptionSettings::sqoopToolOptions},
    {"SQOOPSPLITBY", &structVxlLoadOptionSettings::sqoopSplitBy},
    {"SQOOPTEMPDIR", &structVxlLoadOptionSettings::sqoopTempDir},
};

// Text entries whose key alone empties the member: a present but empty or malformed
// entry means "none", not the default.
inline constexpr LoadOptionTextEntry kClearingTextEntries[] = {
    {"ENCLOSED", &structVxlLoadOptionSettings::enclosedBy},
    {"ESCAPE", &structVxlLoadOptionSettings::escape},
    {"NULLAS", &structVxlLoadOptionSettings::nullAs},
    {"OPTIONS_DELIM", &structVxlLoadOptionSettings::optionsDelimiter},
};

// The texts in the SSIS entries' on/off values.
inline constexpr const char* kOptionTrue = "TRUE";
inline constexpr const char* kOptionFalse = "FALSE";
