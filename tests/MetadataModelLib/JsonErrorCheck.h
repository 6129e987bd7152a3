// Checks that a JSON operation fails with the expected kind of exception and text.
#pragma once

#include <cpprest/base_uri.h>
#include <cpprest/json.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace VxlTest {

enum class ErrorKind { Runtime, Logic, Json, Uri };

inline const char* KindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Runtime: return "std::runtime_error";
        case ErrorKind::Logic: return "std::logic_error";
        case ErrorKind::Json: return "web::json::json_exception";
        case ErrorKind::Uri: return "web::uri_exception";
    }
    return "?";
}

inline ::testing::AssertionResult SameError(ErrorKind actual, const char* what, ErrorKind kind,
                                            const std::string& text) {
    if (actual == kind && what == text) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << KindName(actual) << " \"" << what << "\", expected " << KindName(kind)
                                         << " \"" << text << "\"";
}

// Runs operation and explains a failure that is missing, of another kind or with
// another text.
template <typename Operation>
::testing::AssertionResult FailsWith(Operation operation, ErrorKind kind, const std::string& text) {
    try {
        operation();
    } catch (const web::json::json_exception& error) {
        return SameError(ErrorKind::Json, error.what(), kind, text);
    } catch (const web::uri_exception& error) {
        return SameError(ErrorKind::Uri, error.what(), kind, text);
    } catch (const std::runtime_error& error) {
        return SameError(ErrorKind::Runtime, error.what(), kind, text);
    } catch (const std::logic_error& error) {
        return SameError(ErrorKind::Logic, error.what(), kind, text);
    }
    return ::testing::AssertionFailure() << "no exception, expected " << KindName(kind) << " \"" << text << "\"";
}

// The JSON value of a text; the test's own data, so a parse error is a fault of the test.
inline web::json::value Json(const std::string& text) { return web::json::value::parse(text); }

}  // namespace VxlTest
