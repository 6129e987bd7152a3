// The suite's small shared functions on texts, paths, result files, tokens and versions.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Clipboard/ProcessClipboard.h"
#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"

namespace Orlevant::Util {

// Texts and paths. None of these fails.
void EnsureTrailingChar(CString& text, char ch, bool trim);
CString WithTrailingChar(const CString& text, char ch, bool trim);
CString WithTrailingPathSeparator(const CString& path);
void ToDirectoryPath(CString& path);
// -1 when absent.
int FindNoCase(const CString& text, const CString& what, int start);
CString ReplaceNoCase(const CString& text, const CString& what, const CString& replacement);
CString DefaultIfEmpty(const CString& text, const CString& defaultText);
std::vector<CString> SplitCommaList(const CString& text, bool trim, bool skipEmpty);
// Double-quotes each "/"-separated segment that holds more than letters, digits,
// "_", "." and "-" (and no backslash).
CString QuotePathSegments(const CString& path);
// The CRC-32 of zlib and PNG over the text's bytes.
std::uint32_t Crc32OfText(const CString& text);
// The width of the widest item plus the average character width; 0 for no items.
// The caller measures: there is no screen font here.
int GetListBoxTextExtent(const std::vector<CString>& items, const std::function<int(const CString&)>& textWidth,
                         int averageCharWidth);

// Files. Each returns false, its outputs untouched, when the file cannot be opened.
bool ReadTextFileLines(const CString& path, CStringArray& lines);
// Reads a tool's result file (code line, message line, detail lines). Only a
// regular file is read or rewritten; a symbolic link is refused.
bool ReadResultFile(const CString& path, int& resultCode, CString& message, CStringArray* details,
                    bool rewrite);
// Reads "<dir>/vxl_<prefix><number>.err" and maps its code: 1 success, -1 success
// with warnings (details present), -3 failure.
bool ReadErrorResultFile(const CString& workDirectory, const CString& prefix, int number, int& resultCode,
                         CString& message, CStringArray* details, bool rewrite);

// Procedure text.
struct LongLine {
    CString line;
    int index = -1;
};
LongLine FindFirstLongLine(const CString& text, int limit, char separator);
// True (and the message set) when a line reaches the limit; false, message untouched, otherwise.
bool CheckLineLength(const CString& text, int limit, CString& message, char separator);

// Replaces "$NAME$" tokens whose name is in the table; others stay as written.
class TokenTable {
public:
    explicit TokenTable(char delimiter = '$') : delimiter_(delimiter) {}
    void Set(const std::string& name, const std::string& value) { values_[name] = value; }
    // Never fails; the names of every token met (known or not) are kept.
    std::string Expand(const std::string& text);
    const std::set<std::string>& NamesMet() const { return namesMet_; }

private:
    char delimiter_;
    std::map<std::string, std::string> values_;
    std::set<std::string> namesMet_;
};

// "$SEQUENCE$", "$YYYY$", "$YY$", "$MM$", "$DD$", "$HH$", "$MI$", "$SS$" from the
// local time at the call.
CString ExpandDateSequenceTokens(const CString& text, int sequence);

// Windows' SYSTEMTIME fields; a year of 0 means "now, local time".
struct SystemTime {
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};
// Style 1: "<locale date> at <locale time>"; else "%A %B %d, %Y  %H:%M:%S".
// "Invalid DateTime" for a date or time that does not exist.
CString FormatDateTime(SystemTime time, int style);

// The program's own path and the version strings compiled into it. Returns the
// empty text on success, else the error text (the outputs then partly filled).
CString GetOEMStringsFromVersionResource(CString& programPath, CString& companyName, CString& privateBuild,
                                         CString& productName, CString& internalName, CString& fileDescription,
                                         CString& fileVersion, CString& specialBuild, CString& legalNotice);

// Help. GetHelpUrl throws std::logic_error "Unknown help type: <n>" for an unknown
// type; the path functions throw std::filesystem::filesystem_error when the current
// or private directory cannot be had, and WriteHelpRedirectFile std::runtime_error
// when the file cannot be written. The help URL is a file URL whose path has every
// byte that cannot stand in a URL path percent-encoded; the redirect page holds the
// URL escaped for its place, so the browser follows it to the same file and fragment.
CString GetHelpUrl(const CString& installDirectory, int helpType, int contextId);
CString GetHelpRedirectFilePath();
CString WriteHelpRedirectFile(const CString& url);

// Clipboard: throws std::logic_error (precondition) for no owner window, and what
// Orlevant::Clipboard throws.
void CopyToClipboard(Platform::Clipboard::OwnerWindow owner, const CString& text);
bool CopyToClipboard(Platform::Clipboard::OwnerWindow owner, const std::wstring& text);

}  // namespace Orlevant::Util
