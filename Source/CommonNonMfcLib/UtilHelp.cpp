// Context-help locations and the redirect page that carries a help fragment.
#include "CommonNonMfcLib/Util.h"

#include <filesystem>
#include <stdexcept>
#include <string>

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

}  // namespace

CString GetHelpUrl(const CString& installDirectory, int helpType, int contextId) {
    const char* folder = HelpFolderName(helpType);
    const CString directory = Canonical(std::string(WithTrailingPathSeparator(installDirectory)) + "HTMLHelp/" + folder);
    CString url;
    // The canonical path begins with "/", which makes the third slash of "file:///".
    url.Format("file://%s/Default.htm#cshid=%d", directory.GetString(), contextId);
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
    const std::string page = "<html><meta http-equiv=\"refresh\" content=\"0;url='" + url.str() + "'\"></html>\n";
    std::string errorText;
    if (!Platform::Files::WriteNewFile(path.str(), page, errorText)) {
        throw std::runtime_error("Cannot write the help redirect file " + path.str() + ": " + errorText);
    }
    return path;
}

}  // namespace Orlevant::Util
