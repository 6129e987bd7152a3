// Context-help locations and the redirect page that carries a help fragment.
#include "CommonNonMfcLib/Util.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Files/PrivateFiles.h"

namespace Orlevant::Util {
namespace {

const char* HelpFolderName(int helpType) {
    switch (helpType) {
    case 0:
        return "Zarn_Install_Manual_HTML5";
    case 1:
        return "Zarn_DBA_HTML5";
    case 2:
        return "Zarn_User_Guide_HTMLHelp";
    default:
        throw std::logic_error("Unknown help type: " + std::to_string(helpType));
    }
}

CString Canonical(const std::filesystem::path& path) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path)).string();
}

void AppendPercentEncoded(std::string& text, unsigned char byte) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    text += '%';
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0F];
}

// Letters, digits and the marks a URL's path segment may hold as they are.
bool StandsInUrlPathSegment(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(byte)) != std::string_view::npos;
}

// A file path as the path of a file URL: what may stand in a URL path stays, every
// other byte (among them "%", "#" and "?", which would end the path or be read as an
// escape, and every byte of a non-ASCII character) is percent-encoded.
std::string FileUrlPath(const std::string& path) {
    std::string encoded;
    for (const char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '/' || StandsInUrlPathSegment(byte)) {
            encoded += ch;
        } else {
            AppendPercentEncoded(encoded, byte);
        }
    }
    return encoded;
}

// The URL as the value of the page's refresh, "url='...'" inside a double-quoted
// attribute: the quote that would end the URL is percent-encoded, as is every byte
// that cannot stand in a URL (a double quote, angle brackets, blanks, controls,
// non-ASCII); "%" and "#" stay, as they are the URL's own escapes and fragment. Then
// "&" is written as the attribute's entity.
std::string RefreshAttributeUrl(const std::string& url) {
    std::string escaped;
    for (const char ch : url) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '&') {
            escaped += "&amp;";
        } else if (ch != '\'' && (ch == '/' || ch == '%' || ch == '#' || ch == '?' || ch == '[' || ch == ']' ||
                                   StandsInUrlPathSegment(byte))) {
            escaped += ch;
        } else {
            AppendPercentEncoded(escaped, byte);
        }
    }
    return escaped;
}

}  // namespace

CString GetHelpUrl(const CString& installDirectory, int helpType, int contextId) {
    const char* folder = HelpFolderName(helpType);
    const CString directory = Canonical(std::string(WithTrailingPathSeparator(installDirectory)) + "HTMLHelp/" + folder);
    CString url;
    // The canonical path begins with "/", which makes the third slash of "file:///".
    url.Format("file://%s/Default.htm#cshid=%d", FileUrlPath(directory.str()).c_str(), contextId);
    return url;
}

CString GetHelpRedirectFilePath() {
    std::string name = "redirect_cshid";
    if (const std::string user = Platform::Files::UserName(); !user.empty()) {
        name += "_" + user;
    }
    name += ".htm";
    return Canonical(std::filesystem::path(Platform::Files::PrivateDirectory()) / name);
}

CString WriteHelpRedirectFile(const CString& url) {
    static const CString path = GetHelpRedirectFilePath();
    // A stale page of an earlier call goes first; the new one is made exclusively,
    // so whatever stands at the name after that (a planted link) makes us fail.
    Platform::Files::RemoveFile(path.str());
    const std::string page =
        "<html><meta http-equiv=\"refresh\" content=\"0;url='" + RefreshAttributeUrl(url.str()) + "'\"></html>\n";
    std::string errorText;
    if (!Platform::Files::WriteNewFile(path.str(), page, errorText)) {
        throw std::runtime_error("Cannot write the help redirect file " + path.str() + ": " + errorText);
    }
    return path;
}

}  // namespace Orlevant::Util
