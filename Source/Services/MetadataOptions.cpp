// The service operator's command line: metadata options as environment references, and their resolution.
#include "Services/ServiceConnection.h"

#include "CommonNonMfcLib/Utf8Text.h"
#include "Platform/Env/Environment.h"

#include <new>

namespace Orlevant {

namespace {

// MakeEnvironmentReference and ResolveEnvironmentReference share this prefix; a reference to ABC
// is written VXENV~ABC~.
const std::wstring ReferencePrefix = L"VXENV~";
// Values are read through a buffer of this many characters (not bytes); a longer
// one counts as not set.
constexpr std::size_t ValueBufferSize = 1024;

}  // namespace

// Moves an object into raw storage: destination must hold no live object, and source holds none
// afterwards, so its storage may be released but not destroyed again. The two must differ.
void MetadataParameters::Relocate(MetadataParameters* source, MetadataParameters* destination) noexcept {
    new (destination) MetadataParameters(std::move(*source));
    source->~MetadataParameters();
}

std::wstring MakeEnvironmentReference(const std::wstring& name) {
    return name.empty() ? std::wstring() : ReferencePrefix + name + L"~";
}

// Text without the prefix comes back unchanged, so plain values and references can be passed
// alike. No value means that a reference was given but its variable could not be read.
std::optional<std::wstring> ResolveEnvironmentReference(const std::wstring& value) {
    if (value.compare(0, ReferencePrefix.size(), ReferencePrefix) != 0) {
        return value;
    }
    // For VXENV~ABC~ this is 10 - 6 - 1 = 3, which cuts out ABC without the closing tilde. A value
    // that is just the prefix gets length 0, as the unsigned subtraction would otherwise wrap
    // around.
    const std::size_t nameLength = value.size() > ReferencePrefix.size() ? value.size() - ReferencePrefix.size() - 1 : 0;
    return ReadEnvironmentVariable(value.substr(ReferencePrefix.size(), nameLength));
}

std::optional<std::wstring> ReadEnvironmentVariable(const std::wstring& name) {
    const auto value = Platform::Env::GetEnvironmentVariable(Utf16ToUtf8(name));
    // A value of 1023 characters is still accepted, one of 1024 is not; the caller can't tell the
    // latter from an unset variable.
    if (!value || Utf8CharacterCount(*value) >= ValueBufferSize) {
        return std::nullopt;
    }
    return Utf8ToUtf16(*value);
}

// The parameter values travel in the environment and the arguments only name the variables, so the
// password does not appear on the command line.
ServiceCommandLine ServiceConnection::BuildMetadataOptions(const MetadataParameters& parameters,
                                                           std::int32_t logLevel) {
    ServiceCommandLine options;
    // These names refer into options, so filling them fills the result.
    auto& [arguments, environment] = options;
    // All seven variables are listed even when a parameter is empty; only the arguments leave
    // empty ones out.
    environment = {
        {L"ZARN_META_DSN", parameters.dsn},
        {L"ZARN_META_USER", parameters.user},
        {L"ZARN_META_PWD", parameters.password},
        {L"ZARN_META_SCHEMA", parameters.schema},
        {L"ZARN_META_DB", parameters.database},
        {L"ZARN_META_VX_USER", parameters.repositoryUser},
        {L"ZARN_META_DSN_ARCH", OdbcArchitectureToWString(parameters.architecture)},
    };
    // The value only decides whether the option appears; what is added is the reference. A user
    // "etl" gives the two arguments --meta-user and VXENV~ZARN_META_USER~. The variable must be
    // one of those listed above, or the reference has nothing to resolve to.
    const auto addReference = [&arguments](const wchar_t* option, const std::wstring& value,
                                           const wchar_t* variable) {
        if (!value.empty()) {
            arguments.insert(arguments.end(), {option, MakeEnvironmentReference(variable)});
        }
    };
    // Added without a test for emptiness, unlike the options that go through addReference.
    arguments.insert(arguments.end(), {L"--meta-dsn", MakeEnvironmentReference(L"ZARN_META_DSN")});
    addReference(L"--meta-user", parameters.user, L"ZARN_META_USER");
    addReference(L"--meta-password", parameters.password, L"ZARN_META_PWD");
    addReference(L"--meta-schema", parameters.schema, L"ZARN_META_SCHEMA");
    addReference(L"--meta-database", parameters.database, L"ZARN_META_DB");
    // The database type and the log level go as plain numbers and have no variable.
    arguments.insert(arguments.end(), {L"--meta-db-type", std::to_wstring(parameters.databaseType)});
    addReference(L"--vx-user", parameters.repositoryUser, L"ZARN_META_VX_USER");
    arguments.insert(arguments.end(), {L"--log-level", std::to_wstring(logLevel)});
    arguments.insert(arguments.end(), {L"--meta-dsn-arch", MakeEnvironmentReference(L"ZARN_META_DSN_ARCH")});
    return options;
}

ServiceCommandLine ServiceConnection::BuildServiceCommandLine(const std::wstring& executable,
                                                              const MetadataParameters& parameters,
                                                              std::int32_t logLevel,
                                                              const std::vector<std::wstring>& trailingArguments) {
    ServiceCommandLine options = BuildMetadataOptions(parameters, logLevel);
    std::vector<std::wstring>& arguments = options.first;
    // The executable must come first and the trailing arguments last, after the metadata options.
    // The environment is passed on as BuildMetadataOptions made it.
    arguments.insert(arguments.begin(), executable);
    arguments.insert(arguments.end(), trailingArguments.begin(), trailingArguments.end());
    return options;
}

}  // namespace Orlevant
