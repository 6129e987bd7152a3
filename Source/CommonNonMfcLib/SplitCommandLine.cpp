// Splits one command-line text into the tokens the option parser reads.
#include "CommonNonMfcLib/WideString.h"

#include <cctype>

namespace Orlevant {
namespace {

bool IsSpace(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> tokens;
    size_t at = 0;
    const auto skipSpace = [&] {
        while (at < commandLine.size() && IsSpace(commandLine[at])) {
            ++at;
        }
    };
    skipSpace();
    if (at == commandLine.size()) {
        return tokens;
    }
    std::string token;
    bool insideQuotes = false;
    bool emptyQuoted = false;
    while (at < commandLine.size()) {
        const char ch = commandLine[at];
        if (ch == '"' && insideQuotes && at + 1 < commandLine.size() && commandLine[at + 1] == '"') {
            // Inside quotes a doubled quote stands for one: the only way a value can
            // carry a quote, since backslashes are plain characters.
            token += '"';
            at += 2;
        } else if (ch == '"') {
            insideQuotes = !insideQuotes;
            if (!insideQuotes && token.empty()) {
                emptyQuoted = true;
            }
            ++at;
        } else if (IsSpace(ch) && !insideQuotes) {
            tokens.push_back(token);
            token.clear();
            emptyQuoted = false;
            skipSpace();
        } else {
            token += ch;
            ++at;
        }
    }
    if (!token.empty() || insideQuotes || emptyQuoted) {
        tokens.push_back(token);
    }
    return tokens;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine) {
    std::vector<std::wstring> tokens;
    for (const std::string& token : SplitCommandLine(Utf16ToUtf8(commandLine))) {
        tokens.push_back(Utf8ToUtf16(token));
    }
    return tokens;
}

}  // namespace Orlevant
