// The refusal reply and the timing-safe comparison of the authentication checks.
#include "AuthRefusal.h"

#include <cryptopp/misc.h>

namespace Orlevant::HttpClient {

// Assigning through the header index replaces a challenge set earlier instead of adding a second
// one. Other headers of the response stay as they are.
void FillRefusal(web::http::http_response& response, const utility::string_t& scheme, const std::string& message) {
    response.set_status_code(web::http::status_codes::Unauthorized);
    response.headers()[web::http::header_names::www_authenticate] = scheme;
    response.set_body(message);
}

bool EqualInConstantTime(const std::string& left, const std::string& right) {
    // VerifyBufsEqual takes one count for both buffers, so differing lengths are settled first;
    // otherwise it would read past the end of the shorter text.
    if (left.size() != right.size()) {
        return false;
    }
    return CryptoPP::VerifyBufsEqual(reinterpret_cast<const CryptoPP::byte*>(left.data()),
                                     reinterpret_cast<const CryptoPP::byte*>(right.data()), left.size());
}

}  // namespace Orlevant::HttpClient
