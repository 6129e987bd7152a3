// The data source, user and password of a connect, as the call-level interface takes them.
#pragma once

#include <optional>
#include <string>

#include "Platform/Mfc/CString.h"

struct WideConnectTexts {
    std::wstring dataSource;
    std::wstring user;
    std::wstring password;
};

// The three texts in wide form; nothing, with reason naming the text, when one of
// them is not UTF-8: no driver could be given it, so the connect is refused.
std::optional<WideConnectTexts> WidenConnectTexts(const CString& dataSource, const CString& user,
                                                  const CString& password, CString& reason);
