// CStdioFile over the C library's streams.
#include "Platform/Mfc/CStdioFile.h"

#include <string>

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
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n' && !lastWasCarriageReturn_ && std::fputc('\r', file_) == EOF) {
            return false;
        }
        if (std::fputc(*at, file_) == EOF) {
            return false;
        }
        lastWasCarriageReturn_ = *at == '\r';
    }
    return true;
}

bool CStdioFile::Flush() { return file_ && std::fflush(file_) == 0; }
