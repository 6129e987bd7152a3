// The shared-secret signature: known HMAC answers, the header's form and the refusal of an empty secret.
#include "Services/HttpExceptions.h"
#include "Services/SharedSecretAuthMechanism.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace Orlevant::HttpClient {
namespace {

// Passing true pumps the whole input while the source is being constructed, so bytes is filled by
// the next line. Each filter owns the one attached to it, so the objects made with new are freed
// with the source.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

// The iterator pair selects the range constructor. Each char becomes the unsigned char of the same
// bits, so bytes above 0x7F such as 0xC3 survive.
std::vector<unsigned char> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The published MACs are hex while the function under test returns Base64, so the expected side is
// converted. The false turns off line breaks, which the encoder would otherwise insert.
std::string Base64OfHex(const std::string& hex) {
    std::string text;
    CryptoPP::StringSource(FromHex(hex), true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

// Computed apart from the code under test, straight from Crypto++.
std::string IndependentHeader(const std::string& key, int secretId, const std::string& message) {
    // The key goes in as raw bytes with its length, so a zero byte within it would not end it.
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
    std::string mac;
    // The filter emits the 32 raw bytes of the MAC; message is passed as a std::string because it
    // contains a zero byte.
    CryptoPP::StringSource(message, true, new CryptoPP::HashFilter(hmac, new CryptoPP::StringSink(mac)));
    std::string text;
    CryptoPP::StringSource(mac, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return "VXL-SharedSecret-v1 SecretType=Metadata, SecretId=" + std::to_string(secretId) + ", HMAC=\"" + text + "\"";
}

// Key, data and MAC are all in hex, two digits a byte, since many of the bytes are not printable
// text.
struct HmacVector {
    const char* name;
    std::string keyHex;
    std::string dataHex;
    std::string macHex;
};

// RFC 4231 test cases 1 to 4, 6 and 7 (case 5 checks a truncated MAC, which we never send).
TEST(HmacSha256Base64, MatchesTheRfc4231Vectors) {
    // 262 hex digits decode to 131 bytes of 0xaa. That exceeds the 64-byte block of SHA-256, so
    // HMAC first hashes the key. Case 3 is built the same way: 40 digits give 20 key bytes and 100
    // digits give 50 data bytes.
    const std::string key131(262, 'a');
    const HmacVector vectors[] = {
        {"case 1", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "4869205468657265",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2: key shorter than the output", "4a656665",
         "7768617420646f2079612077616e7420666f72206e6f7468696e673f",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", std::string(40, 'a'), std::string(100, 'd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 4", "0102030405060708090a0b0c0d0e0f10111213141516171819",
         [] {
             // The fill constructor of std::string repeats a single character, so the two-digit
             // pair is appended in a loop: 50 rounds give 50 bytes of 0xcd.
             std::string data;
             for (int i = 0; i < 50; ++i) data += "cd";
             return data;
         }(),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"case 6: key longer than the block", key131,
         "54657374205573696e67204c6172676572205468616e20426c6f636b2d53697a65204b6579202d2048617368204b6579204669727374",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"case 7: long key and long data", key131,
         "5468697320697320612074657374207573696e672061206c6172676572207468616e20626c6f636b2d73697a65206b657920616e642061"
         "206c6172676572207468616e20626c6f636b2d73697a6520646174612e20546865206b6579206e6565647320746f2062652068617368"
         "6564206265666f7265206265696e6720757365642062792074686520484d414320616c676f726974686d2e",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    // The name of the case is printed with a mismatch, and the remaining vectors still run.
    for (const HmacVector& vector : vectors) {
        EXPECT_EQ(HmacSha256Base64(Bytes(FromHex(vector.keyHex)), FromHex(vector.dataHex)), Base64OfHex(vector.macHex))
            << vector.name;
    }
}

TEST(SharedSecretHeader, SignsUriZeroByteAndCompactJson) {
    // The secret holds the two UTF-8 bytes of an accented e, so a signature over anything but its
    // bytes as given would differ.
    const SharedSecret secret(std::string("s3cr\xC3\xA9t"), 7);
    const web::uri uri("http://qra.example:8080/qra/rest/v1/task");
    const std::string body = R"({"objectId":7})";
    // The zero is appended as a char. Written as the string literal "\0" it would add nothing,
    // because a literal is read up to its first zero byte.
    const std::string expected =
        IndependentHeader("s3cr\xC3\xA9t", 7, std::string("http://qra.example:8080/qra/rest/v1/task") + '\0' + body);
    const std::string header = SharedSecretAuthMechanism::ComputeHeaderValue(secret, uri, body);
    EXPECT_EQ(header, expected);
    // The 32-byte MAC as 44 Base64 characters (one "=" of padding) between the quotes,
    // no line break; the parameters after one blank, each further one after ", ".
    EXPECT_TRUE(std::regex_match(
        header, std::regex(R"(VXL-SharedSecret-v1 SecretType=Metadata, SecretId=7, HMAC="[A-Za-z0-9+/]{43}=")")))
        << header;
}

TEST(SharedSecretHeader, ANullBodySignsTheUriAndOneZeroByte) {
    // A negative id shows that the number is written in signed decimal, here as SecretId=-3.
    const SharedSecret secret(std::string("key"), -3);
    const web::uri uri("http://h:1/rest/v1/task/5/halt");
    // The separator stays even with nothing after it, so the signed text is the URI plus one byte
    // and not the URI alone.
    EXPECT_EQ(SharedSecretAuthMechanism::ComputeHeaderValue(secret, uri, ""),
              IndependentHeader("key", -3, std::string("http://h:1/rest/v1/task/5/halt") + '\0'));
}

TEST(SharedSecretHeader, AWideSecretIsSignedWithItsUtf8Bytes) {
    // The single wide character U+00E9 becomes the two bytes C3 A9, so three characters give a
    // secret of four bytes.
    EXPECT_EQ(SharedSecret(std::wstring(L"cl\u00e9"), 1).secret, Bytes("cl\xC3\xA9"));
}

TEST(SharedSecretApply, SignsTheBaseUriJoinedWithTheRequestUri) {
    const SharedSecretAuthMechanism mechanism(SharedSecret(std::string("key"), 2));
    web::http::http_request request(web::http::methods::GET);
    // A relative URI with a query: the signature has to cover the query too, or its parameters
    // could change without the header changing.
    request.set_request_uri("/qra/rest/v1/object/12/ddl/CREATE?tokens=true&columnsOnly=false");
    // Apply gets the base URI separately because the request holds only the relative part. The two
    // must join without a second slash for the signatures to agree.
    mechanism.Apply(request, web::uri("http://h:8080"), "");
    EXPECT_EQ(request.headers()[web::http::header_names::authorization],
              IndependentHeader("key", 2,
                                std::string("http://h:8080/qra/rest/v1/object/12/ddl/CREATE?tokens=true&columnsOnly=false") +
                                    '\0'));
}

// An empty secret must never let a request out unsigned.
TEST(SharedSecretApply, RefusesAnEmptySecret) {
    // Braces are needed here: with parentheses, SharedSecret() would read as a parameter and the
    // line would declare a function.
    const SharedSecretAuthMechanism mechanism{SharedSecret()};
    web::http::http_request request(web::http::methods::GET);
    try {
        mechanism.Apply(request, web::uri("http://h:1"), "");
        // FAIL returns from the test, so the header check below runs only after the expected
        // exception was caught.
        FAIL() << "an empty secret was accepted";
    } catch (const LocalException& error) {
        EXPECT_STREQ(error.what(), "authorization header: No shared secret found");
    }
    // The refusal has to come before the header is set, so a caller that catches the exception
    // holds a request without any authorization.
    EXPECT_FALSE(request.headers().has(web::http::header_names::authorization));
}

}  // namespace
}  // namespace Orlevant::HttpClient
