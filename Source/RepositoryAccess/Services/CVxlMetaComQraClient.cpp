// QRA clients of a connection and the DDL and version the service gives for repository objects.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <cstdlib>
#include <future>
#include <string>

#include "QraCallFrame.h"
#include "RepositoryAccess/ConnectorAttributes.h"
#include "RepositoryAccess/QraLastErrorException.h"
#include "Services/QraClient.h"

namespace {

constexpr std::int32_t kDefaultQraPort = 8080;
constexpr long kHighestPort = 65535;
const char kDefaultQraBasePath[] = "qra";

// The port of the settings' text, read as atol reads it (leading digits). A text
// without digits reads as 0, which leaves the port to the scheme, as stored
// settings may rely on; a number outside 0 to 65535 is refused rather than cut to one.
std::int32_t QraPort(const CString& text) {
    if (text.IsEmpty()) {
        return kDefaultQraPort;
    }
    const long port = std::strtol(text, nullptr, 10);
    if (port < 0 || port > kHighestPort) {
        CString message;
        message.Format("QRA port '%s' is not a port number from 0 to 65535", text.GetString());
        throw Orlevant::QRA::LastErrorException{message};
    }
    return static_cast<std::int32_t>(port);
}

// Replaces ddl with the reply's statements, byte for byte; on failure the reply
// throws and ddl stays as it was.
bool TakeDdl(std::future<Orlevant::QRA::DDLResponse> reply, std::vector<CString>& ddl) {
    const Orlevant::QRA::DDLResponse response = reply.get();
    ddl.clear();
    for (const std::string& statement : response.statements) {
        ddl.emplace_back(statement);
    }
    return true;
}

}  // namespace

Orlevant::QRA::Client CVxlMetaCom::CreateQraClient(int connectionKey, bool withAuthentication) {
    structVxlQraConnectionSettings settings;
    settings.context = kDefaultQraBasePath;
    if (!GetQraConnectionSettings(connectionKey, settings)) {
        throw Orlevant::QRA::LastErrorException{GetHadoopAttributeError()};
    }
    if (settings.host.IsEmpty()) {
        throw Orlevant::QRA::LastErrorException{"QRA not configured"};
    }
    Orlevant::QRA::ClientSettings clientSettings;
    clientSettings.host = settings.host.str();
    clientSettings.port = QraPort(settings.port);
    clientSettings.basePath = settings.context.IsEmpty() ? std::string(kDefaultQraBasePath) : settings.context.str();
    Orlevant::QRA::Client client(clientSettings);
    if (withAuthentication) {
        std::int32_t secretId = 0;
        CString secret;
        if (!GetLatestSharedSecret(secretId, secret)) {
            throw Orlevant::QRA::LastErrorException{lastError};
        }
        client.SetSharedSecret(Orlevant::HttpClient::SharedSecret(secret.str(), secretId));
    }
    return client;
}

bool CVxlMetaCom::GetQraCommentDdl(int connectionKey, int objectKey, CString& error, std::vector<CString>& ddl) {
    return RunQraCall(error, [&] { return TakeDdl(CreateQraClient(connectionKey, true).GetCommentDdl(objectKey), ddl); });
}

bool CVxlMetaCom::GetQraCreateDdl(int connectionKey, int objectKey, bool tokens, bool columnsOnly, CString& error,
                                  std::vector<CString>& ddl) {
    return RunQraCall(error, [&] {
        return TakeDdl(CreateQraClient(connectionKey, true).GetCreateDdl(objectKey, tokens, columnsOnly), ddl);
    });
}

bool CVxlMetaCom::GetQraDropDdl(int connectionKey, int objectKey, CString& error, std::vector<CString>& ddl) {
    return RunQraCall(error, [&] { return TakeDdl(CreateQraClient(connectionKey, true).GetDropDdl(objectKey), ddl); });
}

bool CVxlMetaCom::GetQraTruncateDdl(int connectionKey, int objectKey, CString& error, std::vector<CString>& ddl) {
    return RunQraCall(error,
                      [&] { return TakeDdl(CreateQraClient(connectionKey, true).GetTruncateDdl(objectKey), ddl); });
}

bool CVxlMetaCom::GetQraVersion(int connectionKey, CString& version, CString& build, CString& error) {
    return RunQraCall(error, [&] {
        const Orlevant::QRA::VersionResponse reply = CreateQraClient(connectionKey, true).GetVersion().get();
        version = reply.version;
        build = reply.build;
        return true;
    });
}
