// Unicode normalisation through ICU's normalizer.
#include "CommonNonMfcLib/WideString.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace Orlevant {
namespace {

// Normalises wide text with ICU: the form number picks a normalizer, the text goes into ICU's
// UTF-16 string and the result comes back as code points. An unknown form or a failed ICU step
// returns the input unchanged, so the caller cannot tell this from text that was already
// normalised.
const icu::Normalizer2* NormalizerFor(int form, UErrorCode& status) {
    switch (form) {
        case 0: return icu::Normalizer2::getNFCInstance(status);
        case 1: return icu::Normalizer2::getNFDInstance(status);
        case 2: return icu::Normalizer2::getNFKCInstance(status);
        case 3: return icu::Normalizer2::getNFKDInstance(status);
        default: return nullptr;
    }
}

}  // namespace

std::wstring NormalizeText(int form, const std::wstring& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = NormalizerFor(form, status);
    // An unknown form leaves status at success, so the pointer has to be tested too.
    if (normalizer == nullptr || U_FAILURE(status)) {
        return text;
    }
    // The casts below read wchar_t as 32-bit units, so a platform with 16-bit wide characters must
    // not compile this.
    static_assert(sizeof(wchar_t) == sizeof(UChar32), "wide characters are code points");
    const icu::UnicodeString source = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
    if (source.isBogus()) {
        return text;
    }
    const icu::UnicodeString normalized = normalizer->normalize(source, status);
    if (U_FAILURE(status)) {
        return text;
    }
    // Sized from the result, as normalising can change the length: U+00E9 becomes two code points
    // in form 1.
    std::wstring result(static_cast<size_t>(normalized.countChar32()), L'\0');
    UErrorCode convertStatus = U_ZERO_ERROR;
    const int32_t written = normalized.toUTF32(reinterpret_cast<UChar32*>(result.data()),
                                               static_cast<int32_t>(result.size()), convertStatus);
    if (U_FAILURE(convertStatus)) {
        return text;
    }
    result.resize(static_cast<size_t>(written));
    return result;
}

}  // namespace Orlevant
