// CStdioFile over the C library's streams.
#include "Platform/Mfc/CStdioFile.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

CStdioFile::~CStdioFile() { Close(); }

bool CStdioFile::Open(const char* path, unsigned flags) {
    Close();
    const bool write = (flags & (modeWrite | modeReadWrite)) != 0;
    const bool create = (flags & modeCreate) != 0;
    const bool keep = (flags & modeNoTruncate) != 0;
    const char* mode = "rb";
    if (write && create && !keep) {
        mode = (flags & modeReadWrite) ? "w+b" : "wb";
    } else if (write && create) {
        mode = "ab";
    } else if (write) {
        mode = "r+b";
    }
    file_ = std::fopen(path, mode);
    if (file_) {
        // A buffer of our own spares the C library its size probe on every open
        // and writes large outputs in fewer, larger pieces.
        if (!buffer_) {
            buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
        }
        std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    }
    text_ = (flags & typeBinary) == 0;
    lastWasCarriageReturn_ = false;
    return file_ != nullptr;
}

void CStdioFile::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool CStdioFile::ReadString(CString& line) {
    line.Empty();
    if (!file_) {
        return false;
    }
    std::string text;
    int ch = 0;
    bool any = false;
    while ((ch = std::fgetc(file_)) != EOF) {
        any = true;
        if (ch == '\n') {
            break;
        }
        text += static_cast<char>(ch);
    }
    if (!any) {
        return false;
    }
    if (text_ && !text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    line = text;
    return true;
}

bool CStdioFile::WriteString(const char* text) {
    if (!file_ || !text) {
        return false;
    }
    if (!text_) {
        return std::fputs(text, file_) >= 0;
    }
    // The text between line feeds goes out in one piece; a line feed gets its CR
    // unless the piece before it ended in one.
    for (const char* at = text; *at != '\0';) {
        const char* lineFeed = std::strchr(at, '\n');
        const std::size_t length = lineFeed ? static_cast<std::size_t>(lineFeed - at) : std::strlen(at);
        if (length > 0) {
            if (std::fwrite(at, 1, length, file_) != length) {
                return false;
            }
            lastWasCarriageReturn_ = at[length - 1] == '\r';
        }
        if (!lineFeed) {
            break;
        }
        if (std::fputs(lastWasCarriageReturn_ ? "\n" : "\r\n", file_) < 0) {
            return false;
        }
        lastWasCarriageReturn_ = false;
        at = lineFeed + 1;
    }
    return true;
}

bool CStdioFile::Flush() { return file_ && std::fflush(file_) == 0; }
