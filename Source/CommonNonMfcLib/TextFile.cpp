// Reading text files and testing for files by wide path.
#include "CommonNonMfcLib/WideString.h"

#include <fstream>
#include <stdexcept>

namespace Orlevant {
namespace {

// Lines that are not valid UTF-8 keep their bytes, one character each, as the
// byte-wise conversion of a plain wide stream would give them.
std::wstring DecodeLine(const std::string& line) {
    try {
        return Utf8ToUtf16(line);
    } catch (const std::range_error&) {
        return std::wstring(line.begin(), line.end());
    }
}

}  // namespace

std::wstring ReadTextFile(const std::wstring& path) {
    std::ifstream stream(Utf16ToUtf8(path), std::ios::binary);
    std::wstring text;
    for (std::string line; std::getline(stream, line);) {
        // A file written with CR LF line ends gives the same lines as one with LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        text += DecodeLine(line);
        text += L'\n';
    }
    return text;
}

bool FileExists(const std::wstring& path) {
    const std::ifstream stream(Utf16ToUtf8(path));
    return stream.good();
}

bool FileExistsInDirectory(const std::wstring& directory, const std::wstring& name) {
    std::wstring path = directory;
    if (!EndsWith(path, L"/")) {
        path += L'/';
    }
    return FileExists(path + name);
}

}  // namespace Orlevant
