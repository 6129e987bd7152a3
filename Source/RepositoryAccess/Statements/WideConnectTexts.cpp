// Connect texts that are not UTF-8 are refused before any driver sees them.
#include "RepositoryAccess/WideConnectTexts.h"

#include "CommonBaseLib/Utf8Conversion.h"

// Converts the three connect texts from UTF-8 to UTF-16 and returns them all or none, so a caller
// never gets a partly converted set.
std::optional<WideConnectTexts> WidenConnectTexts(const CString& dataSource, const CString& user,
                                                  const CString& password, CString& reason) {
    const std::optional<std::wstring> wideDataSource = Orlevant::TryUtf8ToUtf16(dataSource.str());
    const std::optional<std::wstring> wideUser = Orlevant::TryUtf8ToUtf16(user.str());
    const std::optional<std::wstring> widePassword = Orlevant::TryUtf8ToUtf16(password.str());
    // With several bad texts, only the first in this order is named: data source, user, password.
    if (!wideDataSource) {
        reason = "The data source name is not UTF-8 text.";
    } else if (!wideUser) {
        reason = "The user name is not UTF-8 text.";
    } else if (!widePassword) {
        reason = "The password is not UTF-8 text.";
    } else {
        // The branches above have ruled out an empty optional, so these dereferences hold; reason
        // stays as the caller passed it.
        return WideConnectTexts{*wideDataSource, *wideUser, *widePassword};
    }
    return std::nullopt;
}
