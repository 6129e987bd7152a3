// Holding the clipboard open and putting Unicode text on it.
#pragma once

#include <string_view>

#include "Platform/Clipboard/ProcessClipboard.h"

namespace Orlevant {

// Opens the clipboard for its lifetime; closes it when it goes away.
class Clipboard {
public:
    // Throws std::runtime_error "Cannot open the Clipboard" when another owner
    // holds it open.
    explicit Clipboard(Platform::Clipboard::OwnerWindow owner);
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    ~Clipboard();

    // Throws std::logic_error (postcondition) when the clipboard cannot be emptied.
    void Empty();
    // Replaces the clipboard's contents with the text as UTF-16 with a closing NUL.
    // Throws std::logic_error (pre- or postcondition) or std::bad_alloc; on a
    // failure the block is freed and nothing of it stays on the clipboard.
    void SetText(std::wstring_view text);
    // Closes now; false when the clipboard was not open any more.
    bool Close();

private:
    bool open_ = true;
};

}  // namespace Orlevant
