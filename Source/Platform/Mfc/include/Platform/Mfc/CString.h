// CString: the narrow text type of the repository, target and executor code.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

// A byte string (UTF-8 in practice) that can hold any byte but NUL. Positions and
// counts are in bytes. Members follow the class-library semantics our callers rely
// on: out-of-range positions and counts are clamped, never an error.
class CString {
public:
    CString() = default;
    CString(const char* text);  // NOLINT: implicit like the class it replaces
    CString(const char* text, int length);
    CString(const std::string& text);  // NOLINT
    CString(std::string_view text);    // NOLINT
    CString(char ch, int repeat = 1);

    CString& operator=(const char* text);
    CString& operator=(const std::string& text);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    const char* GetString() const { return text_.c_str(); }
    operator const char*() const { return text_.c_str(); }  // NOLINT
    const std::string& str() const { return text_; }

    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    void Append(const char* text, int length);
    void AppendChar(char ch) { *this += ch; }

    // printf rules; a format error leaves an empty text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* characters) const;
    CString SpanExcluding(const char* characters) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* part, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* characters) const;

    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* characters);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* characters);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* characters);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    // Writable buffer of at least minLength bytes plus the terminator, for C APIs
    // (ODBC output buffers); ReleaseBuffer(-1) takes the text up to the first NUL.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.text_ <=> b.text_;
    }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) {
        return a.Compare(b) <=> 0;
    }

private:
    std::string text_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);
