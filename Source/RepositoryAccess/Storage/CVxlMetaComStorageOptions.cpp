// The storage option text of a table: partitioning, compression, Teradata and index-build settings.
#include <utility>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "SemicolonOption.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlStorage.h"

namespace {

// A "KEY=value;" switch counts as set only when its value begins with "TR" (TRUE).
int TrueOption(const CString& text, const char* key) {
    CString value;
    return SemicolonOptionValue(text, key, value) && value.Left(2) == "TR" ? 1 : 0;
}

bool IsZlib(const CString& compression) { return compression.CompareNoCase("ZLIB") == 0; }

}  // namespace

void CVxlMetaCom::ParseStorageOptions(structVxlStorageOptions& options) {
    const CString& text = options.text;
    options.vardecimal = options.volatileTable = options.append = options.compress = 0;
    options.compressionLevel = options.isPartitioned = 0;
    options.indexBuildLog.Empty();
    options.dataCompression.Empty();
    options.orientation.Empty();
    options.seqOption.Empty();
    options.isPartitioned = HasOptionFlag(text, "IsPartitioned") ? 1 : 0;
    options.vardecimal = TrueOption(text, "vardecimal=");
    SemicolonOptionValue(text, "datacompression=", options.dataCompression);
    options.compress = TrueOption(text, "compress=");
    if (IsZlib(options.dataCompression)) {
        options.compressionLevel = GetOptionInt(text, "compressionlevel", 0);
    }
    options.append = TrueOption(text, "Append=");
    options.volatileTable = TrueOption(text, "Volatile=");
    // The length field is read up to its ";", so a text too long for the field's
    // usual digits still reads back whole; a bad length reads as no entry.
    options.indexBuildLog = GetOptionText(text, "IndexBuildLog", CString());
    SemicolonOptionValue(text, "orientation=", options.orientation);
    options.seqOption = GetOptionText(text, "SeqOption", CString());
}

void CVxlMetaCom::FormatStorageOptions(int objectType, structVxlStorageOptions& options) {
    CString& text = options.text;
    text.Empty();
    // A view keeps neither the partition flag nor the table switches.
    if (!IsViewObjectType(objectType)) {
        AppendOptionFlag(text, "IsPartitioned", options.isPartitioned != 0);
        const std::pair<const char*, int> switches[] = {{"vardecimal=TRUE;", options.vardecimal},
                                                        {"compress=TRUE;", options.compress},
                                                        {"Volatile=TRUE;", options.volatileTable},
                                                        {"Append=TRUE;", options.append}};
        for (const auto& [entry, set] : switches) {
            if (set != 0) {
                text += entry;
            }
        }
        AppendOptionText(text, "IndexBuildLog", options.indexBuildLog, 4, 0, false);
    }
    options.dataCompression.Trim();
    if (!options.dataCompression.IsEmpty()) {
        text.AppendFormat("datacompression=%s;", options.dataCompression.GetString());
        if (IsZlib(options.dataCompression)) {
            text.AppendFormat("compressionlevel=%d;", options.compressionLevel);
        }
    }
    options.orientation.Trim();
    if (!options.orientation.IsEmpty()) {
        text.AppendFormat("orientation=%s;", options.orientation.GetString());
    }
    options.seqOption.Trim();
    AppendOptionText(text, "SeqOption", options.seqOption, 2, 0, false);
}
