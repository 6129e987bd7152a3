// The service operator's command line and environment, and environment references.
#include "Services/ServiceConnection.h"

#include "CommonNonMfcLib/DatabaseType.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Orlevant {
namespace {

// Checks how metadata parameters become the service operator's arguments and environment, how
// environment references are made and resolved, and which URIs count as loopback services. Each
// OptionsCase pairs parameters with the metadata arguments they must produce: the arguments carry
// references such as VXENV~ZARN_META_USER~, while the values travel in the environment map. The
// reference tests then cover the reading side, changing a real variable through ScopedVariable for
// the length of a block. The loopback table stands apart and needs no environment.
struct OptionsCase {
    const char* name = "";
    MetadataParameters parameters;
    std::vector<std::wstring> arguments;
};

// Sets just the DSN, user and type, and leaves the other fields at their defaults. The failure
// test also starts from this.
MetadataParameters WithUser() {
    MetadataParameters parameters;
    parameters.dsn = L"repo";
    parameters.user = L"admin";
    parameters.databaseType = DbDb2;
    return parameters;
}

MetadataParameters Complete() {
    // The values go in by position. Six of them are strings, so two fields swapped in
    // MetadataParameters would still compile and put, say, the password under the schema's
    // variable.
    MetadataParameters parameters{L"repo", L"admin", L"pw", L"dbo", L"metadb", DbGreenplum, L"jane",
                                  OdbcArchitecture::Bits64};
    return parameters;
}

class MetadataOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(MetadataOptions, CarryOnlyReferencesForCredentials) {
    // The 4 is the log level that both cases expect after --log-level. The two trailing arguments
    // belong to the service and must come out unchanged at the end.
    const auto [arguments, environment] =
        ServiceConnection::BuildServiceCommandLine(L"/bin/VxlServiceOperator", GetParam().parameters, 4,
                                                   {L"--service", L"TemplateEngine"});
    // Program, metadata options, service arguments: the vectors are compared element by element,
    // so the order counts as well as the content.
    std::vector<std::wstring> expected{L"/bin/VxlServiceOperator"};
    expected.insert(expected.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    expected.insert(expected.end(), {L"--service", L"TemplateEngine"});
    EXPECT_EQ(arguments, expected);
    // Every variable is set, also those whose option was left out.
    const MetadataParameters& parameters = GetParam().parameters;
    // The map must match exactly: a missing variable fails, and so does an extra one. In the
    // user_only case the password's entry is expected with an empty value.
    const std::map<std::wstring, std::wstring> variables{
        {L"ZARN_META_DSN", parameters.dsn},      {L"ZARN_META_USER", parameters.user},
        {L"ZARN_META_PWD", parameters.password}, {L"ZARN_META_SCHEMA", parameters.schema},
        {L"ZARN_META_DB", parameters.database},  {L"ZARN_META_VX_USER", parameters.repositoryUser},
        {L"ZARN_META_DSN_ARCH", parameters.architecture == OdbcArchitecture::Bits64 ? L"64" : L"32"}};
    EXPECT_EQ(environment, variables);
}

// The lambda at the end turns each case's name into part of its test name, so names must be
// unique. The architecture's option is expected in both cases, even where the optional ones are
// left out.
INSTANTIATE_TEST_SUITE_P(
    Parameters, MetadataOptions,
    ::testing::Values(
        // A user without password, schema, database or repository user.
        OptionsCase{"user_only", WithUser(),
                    {L"--meta-dsn", L"VXENV~ZARN_META_DSN~", L"--meta-user", L"VXENV~ZARN_META_USER~",
                     L"--meta-db-type", L"3", L"--log-level", L"4", L"--meta-dsn-arch",
                     L"VXENV~ZARN_META_DSN_ARCH~"}},
        // Everything set: the repository user comes between the type and the log level.
        OptionsCase{"complete", Complete(),
                    {L"--meta-dsn", L"VXENV~ZARN_META_DSN~", L"--meta-user", L"VXENV~ZARN_META_USER~",
                     L"--meta-password", L"VXENV~ZARN_META_PWD~", L"--meta-schema", L"VXENV~ZARN_META_SCHEMA~",
                     L"--meta-database", L"VXENV~ZARN_META_DB~", L"--meta-db-type", L"7", L"--vx-user",
                     L"VXENV~ZARN_META_VX_USER~", L"--log-level", L"4", L"--meta-dsn-arch",
                     L"VXENV~ZARN_META_DSN_ARCH~"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(MetadataOptionsFailure, RefusesAnUnknownArchitecture) {
    MetadataParameters parameters = WithUser();
    // The rest of the parameters is the same as in the user_only case, so the architecture is what
    // the exception is about.
    parameters.architecture = static_cast<OdbcArchitecture>(2);
    EXPECT_THROW(ServiceConnection::BuildMetadataOptions(parameters, 0), std::out_of_range);
}

TEST(EnvironmentReference, MadeAndResolved) {
    // An empty name gives an empty text, not a reference around nothing.
    EXPECT_EQ(MakeEnvironmentReference(L""), L"");
    EXPECT_EQ(MakeEnvironmentReference(L"ZARN_META_DB"), L"VXENV~ZARN_META_DB~");
    // A plain value stands as it is.
    EXPECT_EQ(ResolveEnvironmentReference(L"plain"), L"plain");
    {
        // A reference to an unset variable resolves to no value at all, which callers can tell
        // apart from an empty string.
        const VxlTest::ScopedVariable unset("ZARN_META_DB", std::nullopt);
        EXPECT_EQ(ResolveEnvironmentReference(L"VXENV~ZARN_META_DB~"), std::nullopt);
    }
    {
        // The longest value that fits: 1,023 characters and the terminator fill the 1,024 places.
        const VxlTest::ScopedVariable set("ZARN_META_DB", std::string(1023, 'd'));
        EXPECT_EQ(ResolveEnvironmentReference(L"VXENV~ZARN_META_DB~"), std::wstring(1023, L'd'));
    }
    {
        // A value that does not fit the 1,024-character buffer counts as not set.
        const VxlTest::ScopedVariable tooLong("ZARN_META_DB", std::string(1024, 'd'));
        EXPECT_EQ(ResolveEnvironmentReference(L"VXENV~ZARN_META_DB~"), std::nullopt);
    }
    {
        // The buffer counts characters: 1,023 two-byte characters still fit.
        std::string twoByteCharacters;
        for (int i = 0; i < 1023; ++i) {
            // The two bytes are the UTF-8 form of U+00E9. The value is 2,046 bytes long, so a
            // limit counted in bytes would refuse it.
            twoByteCharacters += "\xC3\xA9";
        }
        const VxlTest::ScopedVariable accented("ZARN_META_DB", twoByteCharacters);
        const auto resolved = ResolveEnvironmentReference(L"VXENV~ZARN_META_DB~");
        // Fatal on purpose: the next line dereferences the optional, which must hold a value.
        ASSERT_TRUE(resolved.has_value()) << "1,023 two-byte characters were counted as too long";
        EXPECT_TRUE(*resolved == std::wstring(1023, L'\u00E9'));
    }
}

// A URI and whether it counts as a loopback service. The test prints the URI when the verdict
// differs.
struct UriCase {
    const char* uri = "";
    bool loopback = false;
};

class LoopbackUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(LoopbackUri, OnlyLoopbackHttpWithAPortMayReceiveTheToken) {
    EXPECT_EQ(IsLoopbackServiceUri(web::uri(GetParam().uri)), GetParam().loopback) << GetParam().uri;
}

// The example.com host begins with a loopback address but names another machine, so comparing
// prefixes would wrongly accept it. A user part before the host is refused even though the host
// itself is loopback.
INSTANTIATE_TEST_SUITE_P(Uris, LoopbackUri,
                         ::testing::Values(UriCase{"http://127.0.0.1:4100", true},
                                           UriCase{"http://[::1]:4100", true},
                                           UriCase{"http://localhost:4100/engine", true},
                                           UriCase{"http://127.0.0.1", false},          // no port
                                           UriCase{"https://127.0.0.1:4100", false},    // another scheme
                                           UriCase{"http://192.0.2.1:4100", false},     // another machine
                                           UriCase{"http://127.0.0.1.example.com:80", false},
                                           UriCase{"http://user@127.0.0.1:4100", false}));

}  // namespace
}  // namespace Orlevant
