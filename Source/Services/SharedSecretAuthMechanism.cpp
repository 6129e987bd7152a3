// Signing requests with the repository's shared secret and checking their signature.
#include "Services/SharedSecretAuthMechanism.h"

#include "AuthRefusal.h"
#include "CommonBaseLib/Utf8Conversion.h"
#include "Services/HttpExceptions.h"

#include <cpprest/uri_builder.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include <optional>
#include <utility>

namespace Orlevant::HttpClient {

// Opens the value that ComputeHeaderValue builds and goes into each refusal. Validate compares the
// whole value, so both ends must use the same text.
const utility::string_t SharedSecretScheme = "VXL-SharedSecret-v1";

namespace {

// The URI the client signed: the listener knows only the path, so the address comes
// from the Host header the client sent. Empty when the request names no usable host.
std::optional<web::uri> SignedUri(const web::http::http_request& request) {
    const web::uri absolute = request.absolute_uri();
    if (!absolute.scheme().empty()) {
        return absolute;
    }
    const auto host = request.headers().find(web::http::header_names::host);
    if (host == request.headers().end() || host->second.empty()) {
        return std::nullopt;
    }
    try {
        return web::uri("http://" + host->second + request.request_uri().to_string());
    } catch (const web::uri_exception&) {
        return std::nullopt;
    }
}

}  // namespace

// The bytes of the text are the key as they stand; nothing is decoded.
SharedSecret::SharedSecret(const std::string& text, std::int32_t id) : secretId(id), secret(text.begin(), text.end()) {}

// Converts to UTF-8 first, so the wide and the narrow form of one text give the same key.
SharedSecret::SharedSecret(const std::wstring& text, std::int32_t id) : SharedSecret(Utf16ToUtf8(text), id) {}

SharedSecretAuthMechanism::SharedSecretAuthMechanism(SharedSecret sharedSecret) : secret(std::move(sharedSecret)) {}

// bodyText must be exactly the bytes sent as the body, since Validate computes the signature again
// from what arrives.
void SharedSecretAuthMechanism::Apply(web::http::http_request& request, const web::uri& baseUri,
                                      const std::string& bodyText) const {
    const std::string operation = "authorization header";
    if (secret.secret.empty()) {
        throw LocalException(operation, "No shared secret found", {});
    }
    // Signs the joined URI, not the relative one: base path "/api" and request "/items" give
    // "/api/items".
    const web::uri requestUri = web::uri_builder(baseUri).append(request.request_uri()).to_uri();
    try {
        request.headers().add(web::http::header_names::authorization,
                              ComputeHeaderValue(secret, requestUri, bodyText));
    } catch (const CryptoPP::Exception& error) {
        throw LocalException(operation, error.what(), {});
    }
}

// False means the response has been filled with the refusal; on true it is left alone. The checks
// that need only headers come first, because reading the body blocks until all of it has arrived.
bool SharedSecretAuthMechanism::Validate(web::http::http_request& request, web::http::http_response& response) const {
    if (secret.secret.empty()) {
        FillRefusal(response, SharedSecretScheme, "No shared secret configured");
        return false;
    }
    const auto header = request.headers().find(web::http::header_names::authorization);
    if (header == request.headers().end()) {
        FillRefusal(response, SharedSecretScheme, "Missing Authorization header");
        return false;
    }
    const std::optional<web::uri> signedUri = SignedUri(request);
    if (!signedUri) {
        FillRefusal(response, SharedSecretScheme, "Missing Host header");
        return false;
    }
    // The body is read whole to be signed, then put back for the request's handler.
    const std::vector<unsigned char> body = request.extract_vector().get();
    if (!body.empty()) {
        request.set_body(body);
    }
    const std::string expected =
        ComputeHeaderValue(secret, *signedUri, std::string(body.begin(), body.end()));
    // Nothing is parsed out of the header: scheme, SecretId, spacing and HMAC must all match the
    // expected text.
    if (!EqualInConstantTime(header->second, expected)) {
        FillRefusal(response, SharedSecretScheme, "Incorrect Authorization signature");
        return false;
    }
    return true;
}

// Apply and Validate both call this, which keeps the signed message and the header's layout the
// same on both sides.
utility::string_t SharedSecretAuthMechanism::ComputeHeaderValue(const SharedSecret& secret, const web::uri& requestUri,
                                                                const std::string& bodyText) {
    std::string message = utility::conversions::to_utf8string(requestUri.to_string());
    // The NUL marks where the URI ends: without it "/a" with body "bc" and "/ab" with body "c"
    // would sign alike. It is pushed as a character because appending the literal "\0" would add
    // nothing.
    message.push_back('\0');
    message += bodyText;

    return SharedSecretScheme + " SecretType=Metadata, SecretId=" + std::to_string(secret.secretId) + ", HMAC=\"" +
           HmacSha256Base64(secret.secret, message) + "\"";
}

std::string HmacSha256Base64(const std::vector<unsigned char>& key, const std::string& message) {
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(key.data(), key.size());
    // Filled by the time pump is constructed, since its true argument sends the whole message
    // through at once. The encoder's false turns off line breaks, which a header value cannot
    // hold; the 32-byte digest becomes 44 characters.
    std::string mac;
    // The pipeline owns its filters and frees them with the source.
    CryptoPP::StringSource pump(
        message, true,
        new CryptoPP::HashFilter(hmac, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(mac), false)));
    return mac;
}

}  // namespace Orlevant::HttpClient
