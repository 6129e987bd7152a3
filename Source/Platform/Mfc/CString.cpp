// CString: byte-string implementation over std::string.
#include "Platform/Mfc/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <stdexcept>

namespace {

// Keeps a byte string in one std::string, text_, with no NUL inside it, so that its length and its
// C-string form agree. Text arriving with a length or from a format is cut at its first NUL, and a
// single NUL character is dropped or ends the text. GetAt and SetAt throw outside the text, the
// cutting and inserting methods clamp their indexes, and the searches return -1. GetBuffer and
// GetBufferSetLength suspend the NUL rule while the caller writes into the storage; ReleaseBuffer
// restores it.
const char* const kWhiteSpace = " \t\n\r\f\v";

// Formats twice, first to measure and then to write. vsnprintf uses up its va_list, so the
// measuring pass gets a copy. For "%d" with 123, needed is 3, the buffer is 4 to hold the
// terminator, and the result is cut back to 3. A formatting error gives an empty string.
std::string FormatVa(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    std::string result(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, args);
    result.resize(static_cast<size_t>(needed));
    return result;
}

// Cuts a text at its first NUL so the no-NUL invariant holds.
std::string UpToNul(std::string text) {
    const auto nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

// Expects low <= high. Mid and Delete ensure this by clamping the index first, which keeps the
// room left for the count at 0 or more.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

CString::CString(const char* text) : text_(text ? text : "") {}

// All length bytes are copied before the cut, so text must have that many readable bytes even when
// a NUL comes earlier. Null text or a length below 1 gives an empty string.
CString::CString(const char* text, int length)
    : text_(text && length > 0 ? UpToNul(std::string(text, static_cast<size_t>(length))) : "") {}

CString::CString(const std::string& text) : text_(UpToNul(text)) {}

CString::CString(std::string_view text) : text_(UpToNul(std::string(text))) {}

CString::CString(char ch, int repeat) {
    if (ch != '\0' && repeat > 0) {
        text_.assign(static_cast<size_t>(repeat), ch);
    }
}

CString& CString::operator=(const char* text) {
    text_ = text ? text : "";
    return *this;
}

CString& CString::operator=(const std::string& text) {
    text_ = UpToNul(text);
    return *this;
}

// Goes through += so that a NUL leaves the string empty instead of being stored.
CString& CString::operator=(char ch) {
    text_.clear();
    return *this += ch;
}

char CString::GetAt(int index) const {
    // An index equal to the length is refused too, so the terminator is not reachable as a
    // character.
    if (index < 0 || index >= GetLength()) {
        throw std::out_of_range("CString::GetAt index out of range");
    }
    return text_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || index >= GetLength()) {
        throw std::out_of_range("CString::SetAt index out of range");
    }
    // Storing a NUL ends the text there: index 1 in "abcd" leaves "a".
    if (ch == '\0') {
        text_.resize(static_cast<size_t>(index));
        return;
    }
    text_[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
    text_ += text.text_;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) {
        text_ += text;
    }
    return *this;
}

CString& CString::operator+=(char ch) {
    if (ch != '\0') {
        text_ += ch;
    }
    return *this;
}

void CString::Append(const char* text, int length) { *this += CString(text, length); }

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The new text is complete before text_ changes, so an argument may point into this string's
    // own text. The cut is needed because "%c" with 0 puts a NUL in the result.
    text_ = UpToNul(FormatVa(format, args));
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_ += UpToNul(FormatVa(format, args));
    va_end(args);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// The count is limited by what remains after the clamped index: Mid(3, 10) of "hello" takes 2
// characters, "lo". A negative first becomes 0 without shortening count, so Mid(-2, 3) gives
// "hel".
CString CString::Mid(int first, int count) const {
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(text_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

// Clamping first keeps the start from going negative: Right(9) of "hello" becomes Mid(0, 5), the
// whole text.
CString CString::Right(int count) const {
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

// Takes the leading run made up of the given characters: "12ab" with "0123456789" gives "12".
// characters must not be null, as strspn reads it directly.
CString CString::SpanIncluding(const char* characters) const {
    return Left(static_cast<int>(std::strspn(text_.c_str(), characters)));
}

// The counterpart: takes what comes before the first of the given characters, or the whole text
// when none occurs. The set must not be null here either.
CString CString::SpanExcluding(const char* characters) const {
    return Left(static_cast<int>(std::strcspn(text_.c_str(), characters)));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength()) {
        return -1;
    }
    const auto at = text_.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* part, int start) const {
    // Unlike the search for a character, this one accepts a start equal to the length, where an
    // empty part is still found: Find("", 5) in "hello" returns 5.
    if (!part || start < 0 || start > GetLength()) {
        return -1;
    }
    const auto at = text_.find(part, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const auto at = text_.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* characters) const {
    // A null set counts as empty, and an empty set matches nothing, giving -1.
    const auto at = text_.find_first_of(characters ? characters : "");
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char from, char to) {
    if (from == '\0') {
        return 0;
    }
    // Writing NULs into the text would break the invariant, so the matching characters are removed
    // instead.
    if (to == '\0') {
        return Remove(from);
    }
    int count = 0;
    for (char& ch : text_) {
        if (ch == from) {
            ch = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* from, const char* to) {
    // An empty search text would match at the same position without end, so it is turned away
    // here.
    if (!from || *from == '\0') {
        return 0;
    }
    const std::string fromText(from);
    const std::string toText(to ? to : "");
    int count = 0;
    std::string result;
    size_t position = 0;
    // The search resumes after each match in the old text, so replaced text is not searched again.
    // Replacing "aa" by "b" in "aaa" matches at 0, moves position to 2 and appends the remaining
    // "a", giving "ba" and a count of 1.
    for (size_t at = text_.find(fromText); at != std::string::npos; at = text_.find(fromText, position)) {
        result.append(text_, position, at - position);
        result += toText;
        position = at + fromText.size();
        ++count;
    }
    if (count > 0) {
        result.append(text_, position, std::string::npos);
        text_ = std::move(result);
    }
    return count;
}

int CString::Remove(char ch) {
    const auto before = text_.size();
    std::erase(text_, ch);
    return static_cast<int>(before - text_.size());
}

int CString::Insert(int index, char ch) {
    // A NUL ends the text, so inserting one inserts nothing. The character goes in
    // as a count and a value: through a two-character array GCC 12's -O3 warns of a
    // memcpy overlap that cannot happen.
    if (ch != '\0') {
        text_.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, ch);
    }
    return GetLength();
}

// An index beyond either end inserts at that end, and null text inserts nothing. The return value
// is the new length.
int CString::Insert(int index, const char* text) {
    index = Clamp(index, 0, GetLength());
    text_.insert(static_cast<size_t>(index), text ? text : "");
    return GetLength();
}

// Clamps as Mid does: Delete(3, 10) on "hello" removes 2 characters and returns 3.
int CString::Delete(int index, int count) {
    index = Clamp(index, 0, GetLength());
    count = Clamp(count, 0, GetLength() - index);
    text_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// Either order gives the same text; with the right end cut first, TrimLeft has fewer characters to
// move to the front.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* characters) { return TrimRight(characters).TrimLeft(characters); }
CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }

CString& CString::TrimLeft(char ch) {
    // Makes a terminated one-character set for the overload below. A NUL makes the set empty,
    // which trims nothing.
    const char characters[2] = {ch, '\0'};
    return TrimLeft(characters);
}

CString& CString::TrimLeft(const char* characters) {
    const auto first = text_.find_first_not_of(characters ? characters : "");
    // npos means that the text is empty or made up wholly of trimmed characters, so everything
    // goes.
    text_.erase(0, first == std::string::npos ? text_.size() : first);
    return *this;
}

CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }

CString& CString::TrimRight(char ch) {
    const char characters[2] = {ch, '\0'};
    return TrimRight(characters);
}

CString& CString::TrimRight(const char* characters) {
    const auto last = text_.find_last_not_of(characters ? characters : "");
    // last is an index, so the length to keep is one more: "ab  " has last 1 and keeps 2. Without
    // a character to keep, the text becomes empty.
    text_.resize(last == std::string::npos ? 0 : last + 1);
    return *this;
}

// Letter case follows the "C" locale: only ASCII letters change, so UTF-8
// sequences and other high bytes pass through untouched.
CString& CString::MakeUpper() {
    for (char& ch : text_) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return *this;
}

CString& CString::MakeLower() {
    for (char& ch : text_) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(text_.begin(), text_.end());
    return *this;
}

// Null compares as an empty string. The sign of the result gives the order by unsigned byte value.
int CString::Compare(const char* other) const { return std::strcmp(text_.c_str(), other ? other : ""); }

// strcasecmp follows the process's locale, whereas MakeUpper and MakeLower change ASCII letters
// alone.
int CString::CompareNoCase(const char* other) const {
    return strcasecmp(text_.c_str(), other ? other : "");
}

// Grows the text with NULs and does not shrink it, so GetLength reports the padded length until
// ReleaseBuffer is called. The pointer is good only until the string next changes its storage.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) {
        text_.resize(static_cast<size_t>(minLength));
    }
    return text_.data();
}

// Sets the length exactly, cutting longer text as well; a negative length counts as 0.
char* CString::GetBufferSetLength(int length) {
    text_.resize(static_cast<size_t>(std::max(length, 0)));
    return text_.data();
}

// A negative newLength takes the length up to the first NUL: after GetBuffer(10) and writing
// "hello" with its terminator, 5 characters remain. Other values can shorten the text but not
// extend it.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        text_.resize(std::strlen(text_.c_str()));
    } else {
        text_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
        // The caller may have left a NUL before newLength, so the text is cut there as well.
        text_ = UpToNul(std::move(text_));
    }
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    return result += b;
}

CString operator+(const CString& a, const char* b) {
    CString result(a);
    return result += b;
}

// A null a becomes an empty string in the constructor, so the result is just b.
CString operator+(const char* a, const CString& b) {
    CString result(a);
    return result += b;
}

CString operator+(const CString& a, char b) {
    CString result(a);
    return result += b;
}

CString operator+(char a, const CString& b) {
    CString result(a);
    return result += b;
}
