// Case-insensitive search, replacement, trimming and splitting of wide strings.
#include "CommonNonMfcLib/WideString.h"

#include <cwctype>
#include <sstream>

namespace Orlevant {

// Compares, searches, replaces, trims and splits wide strings. Ignoring case means upper-casing
// copies of both texts and working on those; the facet maps character by character, so lengths
// stay equal and a position in the copy is valid in the original. The replacing functions share
// one loop and differ in the finder they pass to it.
std::wstring ToUpper(const std::wstring& text, const std::locale& loc) {
    std::wstring result(text);
    std::use_facet<std::ctype<wchar_t>>(loc).toupper(result.data(), result.data() + result.size());
    return result;
}

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    // A default-constructed locale is a copy of the global one, so the case rules follow what the
    // program has set. The resulting order is that of character codes, not of a language's sorting
    // rules.
    const std::locale loc;
    return ToUpper(a, loc).compare(ToUpper(b, loc));
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

bool ContainsNoCase(const std::wstring& text, const std::wstring& part) {
    return FindNoCase(text, part, 0) != std::wstring::npos;
}

size_t FindNoCase(const std::wstring& text, const std::wstring& part, size_t from) {
    const std::locale loc;
    // Both texts are converted whole on each call, even when from is near the end.
    return ToUpper(text, loc).find(ToUpper(part, loc), from);
}

namespace {

template <typename Finder>
void ReplaceAllWith(std::wstring& text, const std::wstring& from, const std::wstring& to, Finder find) {
    // An empty pattern is found at every position, so the loop would go on inserting without end.
    if (from.empty()) {
        return;
    }
    // The search goes on behind the inserted text: turning "a" into "aa" in "xax" replaces at 1
    // and resumes at 3, so the new letters are not matched again.
    for (size_t at = find(text, from, 0); at != std::wstring::npos; at = find(text, from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    ReplaceAllWith(text, from, to, [](const std::wstring& t, const std::wstring& f, size_t at) {
        return t.find(f, at);
    });
}

void ReplaceAllNoCase(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    ReplaceAllWith(text, from, to, FindNoCase);
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    // The size test comes first because the unsigned subtraction would wrap for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::wstring& TrimLeft(std::wstring& text) {
    size_t first = 0;
    while (first < text.size() && std::iswspace(static_cast<wint_t>(text[first]))) {
        ++first;
    }
    text.erase(0, first);
    return text;
}

std::wstring& TrimRight(std::wstring& text) {
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// The right end goes first, so fewer characters have to move when the left end is erased.
std::wstring& Trim(std::wstring& text) { return TrimLeft(TrimRight(text)); }

std::vector<std::wstring> SplitAtCommas(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t comma = text.find(L','); comma != std::wstring::npos; comma = text.find(L',', start)) {
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    // A closing comma adds no empty last piece: "a,,b," gives "a", "" and "b". An empty text gives
    // no pieces.
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::vector<std::wstring> SplitByCharacter(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    std::wistringstream stream(text);
    // getline yields nothing after a closing separator either, so "a;b;" split at ";" gives two
    // pieces.
    for (std::wstring piece; std::getline(stream, piece, separator);) {
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace Orlevant
