// The bearer token: the header it sets and the service-side check of incoming requests.
#include "Services/BearerTokenAuthMechanism.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Orlevant::HttpClient {
namespace {

// In cpprestsdk, adding to a header that exists appends to it, which would give "Basic old, Bearer
// t0ken". The exact comparison shows that Apply replaces the old value.
TEST(BearerTokenApply, ReplacesAnyAuthorizationHeader) {
    web::http::http_request request(web::http::methods::GET);
    request.headers().add(web::http::header_names::authorization, "Basic old");
    BearerTokenAuthMechanism("t0ken").Apply(request, web::uri("http://h:1"), "");
    EXPECT_EQ(request.headers()[web::http::header_names::authorization], "Bearer t0ken");
}

struct CheckCase {
    const char* name;
    std::string token;                       // the mechanism's
    // Kept apart from an empty value because the refusals differ: no header gives "Missing
    // Authorization header", an empty one "Missing Authorization scheme".
    std::optional<std::string> headerName;   // none: no header
    std::string headerValue;
    std::optional<std::string> refusal;      // none: accepted
};

::testing::AssertionResult ChecksAs(const CheckCase& check) {
    web::http::http_request request(web::http::methods::GET);
    if (check.headerName) {
        request.headers().add(*check.headerName, check.headerValue);
    }
    web::http::http_response response;
    const bool accepted = BearerTokenAuthMechanism(check.token).Validate(request, response);
    // For an accepted request the response is not compared. Its body is read only to explain an
    // unexpected refusal.
    if (!check.refusal) {
        return accepted ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "refused: " << response.extract_utf8string(true).get();
    }
    if (accepted) {
        return ::testing::AssertionFailure() << "accepted, expected \"" << *check.refusal << "\"";
    }
    // Extracting consumes the body, so it is read once and kept for both the comparison and the
    // failure text.
    const std::string body = response.extract_utf8string(true).get();
    // A refusal counts only with all three parts: status 401, the exact reason as body and the
    // Bearer challenge in the WWW-Authenticate header.
    if (response.status_code() != 401 || body != *check.refusal ||
        response.headers()[web::http::header_names::www_authenticate] != "Bearer") {
        return ::testing::AssertionFailure() << "refused with " << response.status_code() << " \"" << body << "\"";
    }
    return ::testing::AssertionSuccess();
}

// The cases also fix which reason wins. A missing configured token is reported before the header
// is looked at, so both cases without one give the same refusal. Scheme and token are compared
// with case and in full, and exactly one blank parts them: with two, the second counts as part of
// the token.
TEST(BearerTokenValidate, AcceptsOnlyTheSchemeAndTokenExactly) {
    const CheckCase cases[] = {
        {"right scheme and token", "abc", "Authorization", "Bearer abc", {}},
        {"header name in lower case", "abc", "authorization", "Bearer abc", {}},
        {"token ends at a line feed", "abc", "Authorization", "Bearer abc\nrest", {}},
        {"no header", "abc", {}, "", "Missing Authorization header"},
        {"empty value", "abc", "Authorization", "", "Missing Authorization scheme"},
        {"scheme alone", "abc", "Authorization", "Bearer", "Missing Authorization token"},
        {"scheme and blank", "abc", "Authorization", "Bearer ", "Missing Authorization token"},
        {"scheme in lower case", "abc", "Authorization", "bearer abc", "Incorrect Authorization scheme"},
        {"another scheme", "abc", "Authorization", "Basic abc", "Incorrect Authorization scheme"},
        {"two blanks", "abc", "Authorization", "Bearer  abc", "Incorrect Authorization token"},
        {"wrong token", "abc", "Authorization", "Bearer abd", "Incorrect Authorization token"},
        {"token's prefix", "abc", "Authorization", "Bearer ab", "Incorrect Authorization token"},
        {"token with more", "abc", "Authorization", "Bearer abcd", "Incorrect Authorization token"},
        // A service without a token must not run open.
        {"no token configured, no header", "", {}, "", "No Authorization token configured"},
        {"no token configured, empty token sent", "", "Authorization", "Bearer ", "No Authorization token configured"},
    };
    // Goes on after a failed case, and the name tells which one it was.
    for (const CheckCase& check : cases) {
        EXPECT_TRUE(ChecksAs(check)) << check.name;
    }
}

}  // namespace
}  // namespace Orlevant::HttpClient
