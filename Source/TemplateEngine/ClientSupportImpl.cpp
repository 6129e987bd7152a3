// The call core of the template-engine facade: settings, blocking requests and log lines.
#include "ClientSupportImpl.h"

#include "CommonBaseLib/Utf8Conversion.h"
#include "_COMMON/MetaGlobals.h"

#include <exception>
#include <string_view>

namespace Orlevant::TemplateEngine {

namespace {

// Takes the client's log into the caller's lines when the call is left in any way.
class LogCollector {
public:
    LogCollector(Client& source, std::vector<CString>& lines) : client(source), logLines(lines) {}
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;
    ~LogCollector() { AppendLogLines(client.TakeLog(), logLines); }

private:
    Client& client;
    std::vector<CString>& logLines;
};

// U+FFFD in UTF-8, as the service's log is written.
constexpr const char* ZeroByteReplacement = "\xEF\xBF\xBD";

std::wstring Widened(const CString& text) {
    return Utf8ToUtf16(text.str());
}

}  // namespace

MetadataParameters ParametersFromRepositorySettings(const CString& repositoryUserName) {
    MetadataParameters parameters;
    parameters.dsn = Widened(MetaDsn);
    parameters.user = Widened(MetaUser);
    parameters.password = Widened(MetaPassword);
    parameters.schema = Widened(MetaSchema);
    parameters.database = Widened(MetaDatabase);
    parameters.databaseType = MetaDatabaseType;
    parameters.repositoryUser = Widened(repositoryUserName);
    parameters.architecture = static_cast<OdbcArchitecture>(MetaDsnArchitecture);
    return parameters;
}

void AppendLogLines(const std::string& bytes, std::vector<CString>& logLines) {
    // A zero byte would end its line as a CString reads it, and with the line the
    // rest of the log: it stands there as the replacement character instead.
    std::string log;
    log.reserve(bytes.size());
    for (const char byte : bytes) {
        log += byte == '\0' ? std::string_view(ZeroByteReplacement) : std::string_view(&byte, 1);
    }
    std::string::size_type position = 0;
    for (auto feed = log.find('\n'); feed != std::string::npos; feed = log.find('\n', position)) {
        std::string line = log.substr(position, feed - position);
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        logLines.emplace_back(line);
        position = feed + 1;
    }
    if (position < log.size()) {
        logLines.emplace_back(log.substr(position));
    }
}

ClientSupport::Impl::Impl(int logLevel, const CString& repositoryUserName) {
    client.Connect(ParametersFromRepositorySettings(repositoryUserName), logLevel, Client::LogChannelAction::ToLog);
}

bool ClientSupport::Impl::InvokeTemplateClientHelper(CString& error, std::vector<CString>& logLines,
                                                     const std::function<void(Client&)>& request) {
    try {
        const LogCollector collector(client, logLines);
        request(client);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

}  // namespace Orlevant::TemplateEngine
