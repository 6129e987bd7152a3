// NarrowArgument: UTF-16 arguments as UTF-8.
#include "NarrowArgument.h"

#include <stdexcept>

#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/OdbcText.h"

namespace Orlevant {

// Converts one UTF-16 argument at construction; a bad length, invalid text or an oversized result
// is noted in converted_ and not thrown.
NarrowArgument::NarrowArgument(const SQLWCHAR* text, std::int64_t length, std::int64_t maxBytes)
    : isNull_(text == nullptr), nullLength_(length) {
    if (isNull_) {
        return;
    }
    if (length < 0 && length != SQL_NTS) {
        converted_ = false;
        return;
    }
    try {
        bytes_ = Utf16ToUtf8(length == SQL_NTS ? FromSqlWString(text)
                                               : FromSqlWString(text, static_cast<std::size_t>(length)));
    } catch (const std::range_error&) {
        converted_ = false;
        return;
    }
    // The limit counts UTF-8 bytes, not UTF-16 units: three euro signs are 3 units but 9 bytes, so
    // a maxBytes of 8 refuses them.
    converted_ = static_cast<std::int64_t>(bytes_.size()) <= maxBytes;
}

}  // namespace Orlevant
