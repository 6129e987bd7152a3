// Parsing and checking the stand-in service operator's command line.
#include "OperatorOptions.h"

#include "Platform/Env/Environment.h"
#include "Services/ServiceConnection.h"

#include <set>

namespace Orlevant::Testing {

namespace {

const std::set<std::string> CredentialOptions = {"--meta-dsn", "--meta-user", "--meta-password",
                                                 "--meta-schema", "--meta-database", "--vx-user"};
const std::set<std::string> OtherOptions = {"--meta-db-type", "--log-level", "--meta-dsn-arch", "--service"};
const char* const CredentialVariables[] = {"ZARN_META_USER", "ZARN_META_PWD"};

}  // namespace

std::optional<std::string> OperatorOptions::Resolved(const std::string& option) const {
    const auto found = values.find(option);
    if (found == values.end()) {
        return std::nullopt;
    }
    const auto value = ResolveEnvironmentReference(Utf8ToUtf16(found->second));
    return value ? std::optional<std::string>(Utf16ToUtf8(*value)) : std::nullopt;
}

std::string ParseOperatorOptions(int argc, char** argv, OperatorOptions& options) {
    for (int index = 1; index < argc; index += 2) {
        const std::string option = argv[index];
        if (CredentialOptions.count(option) == 0 && OtherOptions.count(option) == 0) {
            return "unknown option " + option;
        }
        if (index + 1 >= argc) {
            return "option " + option + " without value";
        }
        const std::string value = argv[index + 1];
        if (CredentialOptions.count(option) != 0 && value.rfind("VXENV~", 0) != 0) {
            return "credential value on the command line: " + option;
        }
        options.values[option] = value;
    }
    // A credential must not hide anywhere among the arguments, whatever its option
    // (the program's own path is where it was built, not an argument).
    for (const char* variable : CredentialVariables) {
        const auto secret = Platform::Env::GetEnvironmentVariable(variable);
        if (!secret || secret->empty()) {
            continue;
        }
        for (int index = 1; index < argc; ++index) {
            if (std::string(argv[index]).find(*secret) != std::string::npos) {
                return std::string("the value of ") + variable + " is on the command line";
            }
        }
    }
    if (options.values.count("--service") == 0) {
        return "no --service";
    }
    if (!options.Resolved("--meta-dsn")) {
        return "--meta-dsn names no set variable";
    }
    return {};
}

}  // namespace Orlevant::Testing
