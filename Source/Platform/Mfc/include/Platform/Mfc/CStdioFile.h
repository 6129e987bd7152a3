// CStdioFile: a text or binary file read and written line by line.
#pragma once

#include <cstdio>
#include <memory>

#include "Platform/Mfc/CString.h"

// Text mode keeps the Windows line ends of the files the suite exchanges: a line
// feed is written as CR LF (once, also when the text already carries the CR), and
// ReadString drops the CR before a line feed.
class CStdioFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CStdioFile() = default;
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;
    ~CStdioFile();

    // Returns false (and leaves the file closed) when the file cannot be opened.
    bool Open(const char* path, unsigned flags);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Reads the next line without its line end; false at end of file.
    bool ReadString(CString& line);
    // Writes the text; false when the write failed.
    bool WriteString(const char* text);
    bool Flush();

private:
    std::FILE* file_ = nullptr;
    // The stream's buffer, kept for every file this object opens.
    std::unique_ptr<char[]> buffer_;
    bool text_ = true;
    bool lastWasCarriageReturn_ = false;
};
