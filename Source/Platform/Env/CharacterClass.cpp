// Unicode character classes through a locale object of their own.
#include "Platform/Env/CharacterClass.h"

#include <locale.h>
#include <wctype.h>

namespace Platform::Env {

bool IsUnicodeLetterOrDigit(char32_t code) {
    // A locale object of its own, so that neither the user's locale nor a later
    // setlocale changes what counts as a letter; made once and kept for the process.
    static const locale_t tables = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return tables != static_cast<locale_t>(nullptr) && ::iswalnum_l(static_cast<wint_t>(code), tables) != 0;
}

}  // namespace Platform::Env
