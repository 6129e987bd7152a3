// CStdioFile over the C library's streams.
#include "Platform/Mfc/CStdioFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Text passes between callers and a C stream through one reusable buffer. Open works on a plain
// descriptor first, so that the file's kind, its lock and its truncation are settled before the
// stream exists. It ends whatever was open before, and reading, writing and flushing return false
// until it has succeeded. System failures go through one error text and number, which Open clears
// at its start. The stamp, identity and line-cutting calls bypass the stream and ask the
// descriptor, so they see text only once it has left the buffer.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

// The body runs before the members are destroyed, so buffer_ still exists when the stream flushes
// its last text from it.
CStdioFile::~CStdioFile() { Close(); }

bool CStdioFile::Open(const char* path, unsigned flags) {
    Close();
    errorText_.Empty();
    errorNumber_ = 0;
    const bool write = (flags & (modeWrite | modeReadWrite)) != 0;
    const bool create = (flags & modeCreate) != 0;
    const bool keep = (flags & modeNoTruncate) != 0;
    const bool noFollow = (flags & modeNoFollow) != 0;
    const char* mode = "rb";
    int access = O_RDONLY;
    if (write && create && !keep) {
        mode = (flags & modeReadWrite) ? "w+b" : "wb";
        // There is no O_TRUNC here, and fdopen does not cut the file for a "w" mode either;
        // emptying it is left to Truncate below.
        access = ((flags & modeReadWrite) ? O_RDWR : O_WRONLY) | O_CREAT;
    } else if (write && create) {
        mode = (flags & modeReadWrite) ? "a+b" : "ab";
        access = ((flags & modeReadWrite) ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    } else if (write) {
        // "r+b" needs a descriptor open both ways, so modeWrite alone gets O_RDWR too. Without
        // O_CREAT a missing file fails the open.
        mode = "r+b";
        access = O_RDWR;
    }
    // This decides where writes land, not whether the file is emptied: modeWrite | modeCreate |
    // modeAppend still truncates once, then appends.
    if (write && (flags & modeAppend) != 0) {
        mode = (flags & modeReadWrite) ? "a+b" : "ab";
        access |= O_APPEND;
    }
    // Non-blocking, so that a FIFO cannot hold the open up. The flag stays: it means
    // nothing for a regular file, the only kind the check below lets through, and
    // clearing it would cost a call on every reopen around every statement.
    const int descriptor =
        ::open(path, access | O_CLOEXEC | (noFollow ? O_NOFOLLOW | O_NONBLOCK : 0), 0666);  // NOLINT
    if (descriptor < 0) {
        const int error = errno;
        // O_NOFOLLOW reports a link at the end of the path as ELOOP, and a write-only,
        // non-blocking open of a FIFO without a reader gives ENXIO. Both count as refusals, so
        // errorNumber_ stays 0.
        if (noFollow && error == ELOOP) {
            errorText_ = "Is a symbolic link";
        } else if (noFollow && error == ENXIO) {
            errorText_ = "Not a regular file";
        } else {
            SetSystemError(error);
        }
        return false;
    }
    // Nothing is truncated before the file is known to be ours to write.
    const bool truncate = write && create && !keep;
    // The order matters: the lock is taken before the cut, so a file locked by another holder
    // keeps its contents.
    if (!CheckOpened(descriptor, flags) || (truncate && !Truncate(descriptor))) {
        ::close(descriptor);
        return false;
    }
    // On success the stream owns the descriptor and fclose will close it; on failure it must still
    // be closed here, after errno has been saved.
    file_ = ::fdopen(descriptor, mode);
    if (!file_) {
        SetSystemError(errno);
        ::close(descriptor);
        return false;
    }
    // A buffer of our own spares the C library its size probe on every open and
    // writes large outputs in fewer, larger pieces.
    if (!buffer_) {
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    }
    // setvbuf has to come before the first read or write on the stream.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
    text_ = (flags & typeBinary) == 0;
    // A CR that ended the text of an earlier file must not suppress the CR of the first line feed
    // in this one.
    lastWasCarriageReturn_ = false;
    bytesWritten_ = 0;
    return true;
}

// Examines the opened descriptor rather than the path, so the answer holds for the very file that
// will be written, even if its name is moved meanwhile.
bool CStdioFile::CheckOpened(int descriptor, unsigned flags) {
    if ((flags & modeNoFollow) != 0) {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) {
            SetSystemError(errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            errorText_ = "Not a regular file";
            return false;
        }
    }
    // LOCK_NB makes a held lock fail with EWOULDBLOCK instead of waiting. Closing the file
    // releases the lock, so there is no explicit unlock.
    if ((flags & shareExclusive) != 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            errorText_ = "Locked by another process";
        } else {
            SetSystemError(errno);
        }
        return false;
    }
    return true;
}

bool CStdioFile::Truncate(int descriptor) {
    if (::ftruncate(descriptor, 0) != 0) {
        SetSystemError(errno);
        return false;
    }
    return true;
}

void CStdioFile::SetSystemError(int error) {
    errorText_ = std::strerror(error);
    errorNumber_ = error;
}

bool CStdioFile::Close() {
    if (!file_) {
        return true;
    }
    // fclose flushes first; either failing loses text, so both count.
    const bool flushed = std::fflush(file_) == 0;
    // Saved at once, because fclose may change errno.
    const int flushError = errno;
    const bool closed = std::fclose(file_) == 0;
    const int closeError = errno;
    // fclose ends the stream even when it fails, so the pointer must not be used again in either
    // case.
    file_ = nullptr;
    bytesWritten_ = 0;
    if (!flushed) {
        SetSystemError(flushError);
    } else if (!closed) {
        SetSystemError(closeError);
    }
    return flushed && closed;
}

bool CStdioFile::GetStamp(Stamp& stamp) {
    struct stat status {};
    if (!file_ || ::fstat(::fileno(file_), &status) != 0) {
        // Without a stream fstat was not called and errno means nothing, so EBADF is reported.
        SetSystemError(file_ ? errno : EBADF);
        return false;
    }
    // Text still in the stream's buffer is not part of st_size; call Flush first when the stamp
    // has to cover it.
    stamp = {static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
    return true;
}

// Inode numbers repeat across file systems, so the device has to match as well. A closed object or
// a failed fstat gives false and leaves the error text alone.
bool CStdioFile::IsSameFile(const CStdioFile& other) const {
    struct stat mine {};
    struct stat theirs {};
    return file_ && other.file_ && ::fstat(::fileno(file_), &mine) == 0 &&
           ::fstat(::fileno(other.file_), &theirs) == 0 && mine.st_dev == theirs.st_dev &&
           mine.st_ino == theirs.st_ino;
}

bool CStdioFile::IsReachedBy(const char* path) {
    errorText_.Empty();
    errorNumber_ = 0;
    struct stat mine {};
    struct stat named {};
    if (!file_ || ::fstat(::fileno(file_), &mine) != 0) {
        SetSystemError(file_ ? errno : EBADF);
        return false;
    }
    // lstat describes a link itself, which has an inode of its own, so even a link to this very
    // file ends in the refusal below.
    if (::lstat(path, &named) != 0) {
        SetSystemError(errno);
        return false;
    }
    if (named.st_dev != mine.st_dev || named.st_ino != mine.st_ino) {
        errorText_ = "Replaced by another file";
        return false;
    }
    return true;
}

bool CStdioFile::TruncateAfterLastLine() {
    if (!file_) {
        return false;
    }
    const int descriptor = ::fileno(file_);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        SetSystemError(errno);
        return false;
    }
    // Read backwards block by block: the last line feed is near the end.
    char block[4096];
    off_t kept = 0;
    // For a file of 10000 bytes the blocks start at 5904, 1808 and 0. An empty file skips the loop
    // and kept stays 0.
    for (off_t end = status.st_size; end > 0;) {
        const off_t start = std::max<off_t>(end - static_cast<off_t>(sizeof block), 0);
        const ssize_t count = ::pread(descriptor, block, static_cast<std::size_t>(end - start), start);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A count of 0 means the file has become shorter since fstat; read errors set errno
            // but this case does not, hence EIO.
            SetSystemError(count < 0 ? errno : EIO);
            return false;
        }
        if (const void* lineFeed = ::memrchr(block, '\n', static_cast<std::size_t>(count))) {
            // In "ab\ncd" the line feed is at offset 2, so kept is 3 and "cd" is dropped.
            kept = start + (static_cast<const char*>(lineFeed) - block) + 1;
            break;
        }
        end = start;
    }
    if (kept < status.st_size && ::ftruncate(descriptor, kept) != 0) {
        SetSystemError(errno);
        return false;
    }
    return true;
}

bool CStdioFile::ReadString(CString& line) {
    line.Empty();
    if (!file_) {
        return false;
    }
    std::string text;
    int ch = 0;
    // Separates an empty line, which returns true with empty text, from the end of the file, where
    // no character came.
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
        if (std::fputs(text, file_) < 0) {
            SetSystemError(errno);
            return false;
        }
        bytesWritten_ += std::strlen(text);
        return true;
    }
    // The text between line feeds goes out in one piece; a line feed gets its CR
    // unless the piece before it ended in one.
    for (const char* at = text; *at != '\0';) {
        const char* lineFeed = std::strchr(at, '\n');
        const std::size_t length = lineFeed ? static_cast<std::size_t>(lineFeed - at) : std::strlen(at);
        if (length > 0) {
            if (std::fwrite(at, 1, length, file_) != length) {
                SetSystemError(errno);
                return false;
            }
            bytesWritten_ += length;
            lastWasCarriageReturn_ = at[length - 1] == '\r';
        }
        if (!lineFeed) {
            break;
        }
        // The flag outlives the call, so "a\r" followed by "\n" in a second call still makes one
        // CR LF. "a\nb\r\n" goes out as "a", CR LF, "b\r" and LF, 6 bytes in all.
        const char* lineEnd = lastWasCarriageReturn_ ? "\n" : "\r\n";
        if (std::fputs(lineEnd, file_) < 0) {
            SetSystemError(errno);
            return false;
        }
        bytesWritten_ += std::strlen(lineEnd);
        lastWasCarriageReturn_ = false;
        at = lineFeed + 1;
    }
    return true;
}

bool CStdioFile::Flush() {
    if (!file_) {
        return false;
    }
    if (std::fflush(file_) != 0) {
        SetSystemError(errno);
        return false;
    }
    return true;
}
