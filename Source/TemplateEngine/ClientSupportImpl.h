// The implementation of the template-engine facade: one connected client and the call core.
#pragma once

#include "Platform/Mfc/CString.h"
#include "TemplateEngine/Client.h"
#include "TemplateEngine/ClientSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace Orlevant::TemplateEngine {

class ClientSupport::Impl {
public:
    // Throws as ClientSupport::ClientSupport.
    Impl(int logLevel, const CString& repositoryUserName);

    // Runs request with the client; a standard exception becomes false with its
    // text in error. The client's log is taken and appended to logLines either way.
    bool InvokeTemplateClientHelper(CString& error, std::vector<CString>& logLines,
                                    const std::function<void(Client&)>& request);

private:
    Client client;
};

// The parameters of the service start from the process-wide repository settings.
// Throws std::range_error for a text that is no valid UTF-8.
MetadataParameters ParametersFromRepositorySettings(const CString& repositoryUserName);

// Appends the lines of log: carriage returns before each line feed are removed, a
// rest after the last line feed is kept as it is, and a zero byte becomes U+FFFD
// (UTF-8), so that it ends neither its line nor the log. Throws std::bad_alloc.
void AppendLogLines(const std::string& log, std::vector<CString>& logLines);

}  // namespace Orlevant::TemplateEngine
