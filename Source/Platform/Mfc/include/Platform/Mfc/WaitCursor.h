// CWaitCursor: shows nothing on a console; kept so callers read as designed.
#pragma once

class CWaitCursor {
public:
    CWaitCursor() = default;
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() {}
};
