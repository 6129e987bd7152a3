// Text files and the result files the suite's external tools leave behind.
#include "CommonNonMfcLib/Util.h"

#include <cctype>

#include "Platform/Mfc/CStdioFile.h"

namespace Orlevant::Util {
namespace {

constexpr unsigned ReadFlags = CStdioFile::modeRead | CStdioFile::typeText | CStdioFile::modeNoFollow;

// The leading decimal number of the line, as the Windows parser takes it: an
// optional sign and at least one digit; what follows is ignored.
bool ParseLeadingInteger(const CString& line, int& value) {
    const std::string& text = line.str();
    std::size_t position = 0;
    const bool negative = position < text.size() && text[position] == '-';
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        ++position;
    }
    const std::size_t firstDigit = position;
    long long number = 0;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])) != 0) {
        number = number * 10 + (text[position] - '0');
        // Wraps like the Windows parser's 32-bit register rather than overflowing here.
        number &= 0xFFFFFFFFLL;
        ++position;
    }
    if (position == firstDigit) {
        return false;
    }
    const auto magnitude = static_cast<std::uint32_t>(number);
    value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
    return true;
}

bool WriteDetailLines(const CString& path, const std::vector<CString>& details) {
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText |
                             CStdioFile::modeNoFollow)) {
        return false;
    }
    for (const CString& line : details) {
        if (!file.WriteString(line + "\n")) {
            return false;
        }
    }
    return file.Close();
}

}  // namespace

bool ReadTextFileLines(const CString& path, CStringArray& lines) {
    CStdioFile file;
    if (!file.Open(path, ReadFlags)) {
        return false;
    }
    for (CString line; file.ReadString(line);) {
        lines.Add(line);
    }
    return true;
}

bool ReadResultFile(const CString& path, int& resultCode, CString& message, CStringArray* details,
                    bool rewrite) {
    CStdioFile file;
    if (!file.Open(path, ReadFlags)) {
        return false;
    }
    int code = 0;
    CString text;
    std::vector<CString> detailLines;
    int lineNumber = 0;
    for (CString line; file.ReadString(line);) {
        line.Trim();
        if (line.IsEmpty()) {
            continue;
        }
        ++lineNumber;
        if (lineNumber == 1) {
            if (!ParseLeadingInteger(line, code)) {
                // Not a result file of ours: never rewrite what we could not read.
                code = -2;
                text = line;
                rewrite = false;
            }
        } else if (lineNumber == 2 && text.IsEmpty()) {
            text = line;
        } else {
            detailLines.push_back(line);
        }
    }
    file.Close();
    // A rewrite that fails is a failure: the caller would otherwise see its
    // details twice on the next read.
    if (rewrite && !WriteDetailLines(path, detailLines)) {
        return false;
    }
    resultCode = code;
    message = text;
    if (details != nullptr) {
        details->RemoveAll();
        for (const CString& line : detailLines) {
            details->Add(line);
        }
    }
    return true;
}

bool ReadErrorResultFile(const CString& workDirectory, const CString& prefix, int number, int& resultCode,
                         CString& message, CStringArray* details, bool rewrite) {
    CString path;
    path.Format("%svxl_%s%d.err", WithTrailingPathSeparator(workDirectory).GetString(), prefix.GetString(),
                number);
    if (!ReadResultFile(path, resultCode, message, details, rewrite)) {
        return false;
    }
    if (resultCode != 0) {
        resultCode = -3;
    } else if (details != nullptr && !details->IsEmpty()) {
        resultCode = -1;
        message += ", but warnings were detected";
    } else {
        resultCode = 1;
    }
    return true;
}

}  // namespace Orlevant::Util
