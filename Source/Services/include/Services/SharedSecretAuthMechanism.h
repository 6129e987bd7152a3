// Requests signed with HMAC-SHA-256 under a secret the repository keeps.
#pragma once

#include "Services/AuthMechanism.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlevant::HttpClient {

struct SharedSecret {
    std::int32_t secretId = 0;
    std::vector<unsigned char> secret;

    SharedSecret() = default;
    // The text's bytes as they are.
    SharedSecret(const std::string& text, std::int32_t id);
    // The text's UTF-8 bytes; throws std::range_error "bad conversion" for invalid text.
    SharedSecret(const std::wstring& text, std::int32_t id);
};

// Base64 (no line breaks) of the HMAC-SHA-256 of message under key. Throws
// CryptoPP::Exception when the library fails.
std::string HmacSha256Base64(const std::vector<unsigned char>& key, const std::string& message);

// The scheme word of the signed authorization header.
extern const utility::string_t SharedSecretScheme;

class SharedSecretAuthMechanism : public AuthMechanism {
public:
    explicit SharedSecretAuthMechanism(SharedSecret secret);

    // Adds the "VXL-SharedSecret-v1" header over base URI + request URI and bodyText.
    // An empty secret is never sent unsigned: throws LocalException ("authorization
    // header", "No shared secret found"); a Crypto++ failure throws LocalException
    // ("authorization header", its text).
    void Apply(web::http::http_request& request, const web::uri& baseUri, const std::string& bodyText) const override;
    // Recomputes the header over the request's absolute URI and body and compares it
    // in constant time. Refuses every request while the secret is empty.
    bool Validate(web::http::http_request& request, web::http::http_response& response) const override;

    // HMAC-SHA-256 of the URI text, one 0x00 byte and bodyText, in Base64 inside the
    // header text. Throws CryptoPP::Exception when the library fails.
    static utility::string_t ComputeHeaderValue(const SharedSecret& secret, const web::uri& requestUri,
                                                const std::string& bodyText);

private:
    SharedSecret secret;
};

}  // namespace Orlevant::HttpClient
