// Text and path helpers of Orlevant::Util, and the CRC-32 of a text.
#include "CommonNonMfcLib/Util.h"

#include <cryptopp/crc.h>

#include <algorithm>
#include <string>

namespace Orlevant::Util {

// Normalises the ends of texts and paths, searches and splits texts, quotes path segments,
// computes a checksum and checks line lengths. The functions share no state: apart from those that
// edit a reference argument in place, they build and return a new value. Lengths and positions
// count bytes, so a multi-byte UTF-8 character counts as several.
void EnsureTrailingChar(CString& text, char ch, bool trim) {
    if (trim) {
        text.Trim();
    }
    if (!text.IsEmpty() && text[text.GetLength() - 1] != ch) {
        text += ch;
    }
}

CString WithTrailingChar(const CString& text, char ch, bool trim) {
    CString copy = text;
    EnsureTrailingChar(copy, ch, trim);
    return copy;
}

CString WithTrailingPathSeparator(const CString& path) {
    CString copy = path;
    copy.Trim();
    if (copy.IsEmpty()) {
        return copy;
    }
    const char last = copy[copy.GetLength() - 1];
    if (last != '\\' && last != '/') {
        // A colon or backslash anywhere marks a Windows path: "C:" becomes "C:\", while "/tmp"
        // becomes "/tmp/".
        copy += copy.FindOneOf(":\\") >= 0 ? '\\' : '/';
    }
    return copy;
}

void ToDirectoryPath(CString& path) {
    // Without a closing backslash the last part counts as a file name and is cut off: "C:\a\b.txt"
    // becomes "C:\a\". A text with no backslash at all is kept whole, so "dir" becomes "dir\".
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\') {
        const int lastSeparator = path.ReverseFind('\\');
        if (lastSeparator >= 0) {
            path = path.Left(lastSeparator + 1);
        }
    }
    // Stripping every closing backslash before one is added collapses a run of them; a text of
    // backslashes alone ends up empty.
    path.TrimRight('\\');
    path.Trim();
    if (!path.IsEmpty()) {
        path += '\\';
    }
}

int FindNoCase(const CString& text, const CString& what, int start) {
    CString lowerText = text;
    CString lowerWhat = what;
    return lowerText.MakeLower().Find(lowerWhat.MakeLower(), start);
}

CString ReplaceNoCase(const CString& text, const CString& what, const CString& replacement) {
    // An empty search text could match without moving forward, and the loop below would then not
    // end.
    if (what.IsEmpty()) {
        return text;
    }
    CString result;
    int from = 0;
    // Positions found in the lowered copies are used on the original text, so lowering must not
    // change the length. The search resumes behind the match in the source, which leaves inserted
    // text unsearched: replacing "a" by "aa" ends.
    for (int found = FindNoCase(text, what, 0); found >= 0; found = FindNoCase(text, what, from)) {
        result += text.Mid(from, found - from);
        result += replacement;
        from = found + what.GetLength();
    }
    result += text.Mid(from);
    return result;
}

CString DefaultIfEmpty(const CString& text, const CString& defaultText) {
    return text.IsEmpty() ? defaultText : text;
}

std::vector<CString> SplitCommaList(const CString& text, bool trim, bool skipEmpty) {
    std::vector<CString> items;
    const auto take = [&](CString item) {
        if (trim) {
            item.Trim();
        }
        // Tested after trimming, so with both flags set an item of blanks is dropped too.
        if (!(skipEmpty && item.IsEmpty())) {
            items.push_back(item);
        }
    };
    int from = 0;
    for (int comma = text.Find(',', 0); comma >= 0; comma = text.Find(',', from)) {
        take(text.Mid(from, comma - from));
        from = comma + 1;
    }
    // Nothing is taken after a closing comma, whatever skipEmpty says: "a,,b," gives "a", "" and
    // "b" when empty items are kept.
    if (from < text.GetLength()) {
        take(text.Mid(from));
    }
    return items;
}

namespace {

// Letters, digits and "_", ".", "-" only (ASCII): a segment that needs no quotes.
bool IsPlainPathSegment(const std::string& segment) {
    return std::all_of(segment.begin(), segment.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

}  // namespace

CString QuotePathSegments(const CString& path) {
    const bool absolute = path.Left(1) == "/";
    CString result = absolute ? CString("/") : CString();
    // The leading "/" stands for the empty first segment; taking it too would double it.
    int from = absolute ? 1 : 0;
    while (true) {
        const int slash = path.Find('/', from);
        const CString segment = slash >= 0 ? path.Mid(from, slash - from) : path.Mid(from);
        // A segment holding a backslash goes through unquoted, even with blanks in it. Each
        // segment gets a "/" behind it, the last one too: "/my dir/a" becomes "/"my dir"/a/".
        if (IsPlainPathSegment(segment.str()) || segment.Find('\\') >= 0) {
            result += segment;
        } else {
            result += '"' + segment + '"';
        }
        result += '/';
        if (slash < 0) {
            break;
        }
        from = slash + 1;
    }
    return result;
}

std::uint32_t Crc32OfText(const CString& text) {
    CryptoPP::CRC32 crc;
    crc.Update(reinterpret_cast<const CryptoPP::byte*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    CryptoPP::byte digest[CryptoPP::CRC32::DIGESTSIZE];
    // For the text "123456789" the digest bytes are 26 39 F4 CB, which the shifts below join to
    // 0xCBF43926.
    crc.Final(digest);
    // Crypto++ gives the register's bytes lowest first.
    return static_cast<std::uint32_t>(digest[0]) | static_cast<std::uint32_t>(digest[1]) << 8 |
           static_cast<std::uint32_t>(digest[2]) << 16 | static_cast<std::uint32_t>(digest[3]) << 24;
}

int GetListBoxTextExtent(const std::vector<CString>& items, const std::function<int(const CString&)>& textWidth,
                         int averageCharWidth) {
    int widest = 0;
    for (const CString& item : items) {
        // With item widths 40 and 55 and an average of 7 the result is 62.
        widest = std::max(widest, textWidth(item) + averageCharWidth);
    }
    return widest;
}

LongLine FindFirstLongLine(const CString& text, int limit, char separator) {
    int from = 0;
    // The bound includes the length itself, so the empty line after a closing separator is
    // examined too.
    for (int index = 0; from <= text.GetLength(); ++index) {
        const int end = text.Find(separator, from);
        const CString line = end >= 0 ? text.Mid(from, end - from) : text.Mid(from);
        // A line of exactly limit bytes already counts as long. The separator is not counted, but
        // a "\r" left before a "\n" separator is.
        if (line.GetLength() >= limit) {
            return {line, index};
        }
        if (end < 0) {
            break;
        }
        from = end + 1;
    }
    // The default index of -1 tells the caller that no line was long; a line that is found has an
    // index of 0 or more.
    return {};
}

bool CheckLineLength(const CString& text, int limit, CString& message, char separator) {
    const LongLine found = FindFirstLongLine(text, limit, separator);
    if (found.index < 0) {
        return false;
    }
    message.Format("The Line length limit of %d has been exceeded.\r\n", limit);
    message.AppendFormat("Line %d is too long.  The line contains:\r\n\r\n", found.index);
    message += "\"" + found.line + "\"\r\n";
    message += "\r\nThe procedure has not been saved.";
    return true;
}

}  // namespace Orlevant::Util
