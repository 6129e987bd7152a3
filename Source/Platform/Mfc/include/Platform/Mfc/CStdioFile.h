// CStdioFile: a text or binary file read and written line by line.
#pragma once

#include <cstdint>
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
        // An exclusive advisory lock (flock) held for as long as this object keeps
        // the file open; another holder makes Open fail at once, the file untouched.
        shareExclusive = 0x0010,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // Refuses a symbolic link as the last part of the path and anything but a
        // regular file, before the file is truncated or written.
        modeNoFollow = 0x00100000,
        // Every write goes to the end that the file has at that moment, so that text
        // written after another program has shortened the file lands at its new end
        // instead of leaving a gap of NUL bytes before it.
        modeAppend = 0x00200000,
    };

    CStdioFile() = default;
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;
    ~CStdioFile();

    // Returns false (and leaves the file closed) when the file cannot be opened;
    // GetErrorText then says why.
    bool Open(const char* path, unsigned flags);
    // Flushes and closes; false when the flush or the close failed (GetErrorText).
    // Closing a closed file succeeds.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Reads the next line without its line end; false at end of file.
    bool ReadString(CString& line);
    // Writes the text; false when the write failed (GetErrorText).
    bool WriteString(const char* text);
    // False when the buffered text could not be written (GetErrorText).
    bool Flush();
    // The bytes written through this object since it was opened, line ends as
    // written (CR LF in text mode), whether or not they have left the buffer yet;
    // 0 when the file is closed.
    std::uint64_t BytesWritten() const { return bytesWritten_; }
    // What a write changes in a file: its length and the time of its last
    // modification, to the nanosecond. A change of the file's status alone (its
    // mode, a hard link, its access time) leaves both. Where the file system keeps
    // fine-grained times (Linux 6.13 on: ext4 with inodes of 256 bytes, XFS, Btrfs,
    // tmpfs), a write that follows a look at the times gets a time of its own, so a
    // write after GetStamp always gives another stamp, whatever its length; where it
    // keeps whole seconds (ext4 with inodes of 128 bytes), only a write in a later
    // second does.
    struct Stamp {
        std::uint64_t length = 0;
        std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The file's stamp now, whoever wrote it; false when it cannot be read (GetErrorText).
    bool GetStamp(Stamp& stamp);
    // True when both are open on the same file, whatever name leads to either now.
    bool IsSameFile(const CStdioFile& other) const;
    // True when path, without following a symbolic link at its end, leads to the
    // file this object has open. False when it leads nowhere (GetErrorText: the
    // system's reason) or to another file, a link included ("Replaced by another file").
    bool IsReachedBy(const char* path);
    // Cuts the file back to just after its last line feed (to empty when it has
    // none), dropping a line that was only partly written. Reads the file, so it must
    // have been opened for reading too; false when that failed (GetErrorText).
    bool TruncateAfterLastLine();
    // Why the last Open, WriteString, Flush, Close or IsReachedBy failed: the system's error text,
    // or "Is a symbolic link", "Not a regular file", "Locked by another process".
    const CString& GetErrorText() const { return errorText_; }
    // The system's error number behind GetErrorText; 0 for our own refusals (a link,
    // not a regular file, a lock held elsewhere), which have none.
    int GetErrorNumber() const { return errorNumber_; }

private:
    bool CheckOpened(int descriptor, unsigned flags);
    bool Truncate(int descriptor);
    void SetSystemError(int error);

    std::FILE* file_ = nullptr;
    // The stream's buffer, kept for every file this object opens.
    std::unique_ptr<char[]> buffer_;
    bool text_ = true;
    bool lastWasCarriageReturn_ = false;
    std::uint64_t bytesWritten_ = 0;
    CString errorText_;
    int errorNumber_ = 0;
};
