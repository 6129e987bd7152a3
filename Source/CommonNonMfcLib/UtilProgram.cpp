// The program's own version strings and copying text to the clipboard.
#include "CommonNonMfcLib/Util.h"

#include <filesystem>
#include <system_error>

#include "CommonBaseLib/Utf8Conversion.h"
#include "CommonNonMfcLib/Clipboard.h"
#include "CommonNonMfcLib/Contract.h"
#include "Version.h"

namespace Orlevant::Util {

// Reports where the running program lies and the version texts built into it, and puts text on the
// clipboard. Trouble in describing the program comes back as a returned text, which is empty on
// success, while the clipboard calls throw when there is no owner window. Narrow text is widened
// first, so both clipboard calls end in the same path.
CString GetOEMStringsFromVersionResource(CString& programPath, CString& companyName, CString& privateBuild,
                                         CString& productName, CString& internalName, CString& fileDescription,
                                         CString& fileVersion, CString& specialBuild, CString& legalNotice) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "Failure getting module path";
    }
    programPath = self.string();
    // The strings a Windows build keeps in its version resource are compiled in.
    companyName = VXL_COMPANY_NAME;
    privateBuild = "";
    productName = VXL_PRODUCT_NAME;
    internalName = VXL_PRODUCT_NAME;
    fileDescription = VXL_FILE_DESCRIPTION;
    fileVersion = VXL_FILE_VERSION_TEXT;
    specialBuild = "";
    legalNotice = VXL_LEGAL_NOTICE;
    if (companyName.IsEmpty()) {
        return "Failed to determine Program details.";
    }
    legalNotice.Replace("(c)", "\xC2\xA9");
    legalNotice.Replace("(C)", "\xC2\xA9");
    fileVersion.Replace(',', '.');
    fileVersion.Remove(' ');
    return "";
}

void CopyToClipboard(Platform::Clipboard::OwnerWindow owner, const CString& text) {
    ExpectPrecondition(owner != 0);
    CopyToClipboard(owner, Utf8ToUtf16(text.str()));
}

bool CopyToClipboard(Platform::Clipboard::OwnerWindow owner, const std::wstring& text) {
    ExpectPrecondition(owner != 0);
    Clipboard clipboard(owner);
    clipboard.SetText(text);
    // Closing by hand gives a result to return; when SetText throws, the destructor closes the
    // clipboard instead.
    return clipboard.Close();
}

}  // namespace Orlevant::Util
