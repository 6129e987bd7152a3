// The clipboard scope and Unicode text placement.
#include "CommonNonMfcLib/Clipboard.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "CommonNonMfcLib/Contract.h"
#include "CommonNonMfcLib/GlobalMemoryBuffer.h"

namespace Orlevant {
namespace {

namespace Clip = Platform::Clipboard;

// The clipboard's Unicode format is UTF-16; wide text here holds code points.
std::u16string ToUtf16Units(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t ch : text) {
        const auto point = static_cast<char32_t>(ch);
        if (point > 0xFFFF) {
            // Above U+FFFF the offset's upper and lower ten bits become a surrogate pair: U+1F600
            // has offset 0xF600 and gives 0xD83D 0xDE00.
            const char32_t offset = point - 0x10000;
            units += static_cast<char16_t>(0xD800 + (offset >> 10));
            units += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            units += static_cast<char16_t>(point);
        }
    }
    return units;
}

}  // namespace

Clipboard::Clipboard(Clip::OwnerWindow owner) {
    if (!Clip::OpenClipboard(owner)) {
        throw std::runtime_error("Cannot open the Clipboard");
    }
}

Clipboard::~Clipboard() { Close(); }

bool Clipboard::Close() {
    if (!open_) {
        return false;
    }
    // Cleared before the call, so a second Close, or the destructor after an explicit one, returns
    // false without closing again.
    open_ = false;
    return Clip::CloseClipboard();
}

void Clipboard::Empty() { ExpectPostcondition(Clip::EmptyClipboard()); }

void Clipboard::SetText(std::wstring_view text) {
    const std::u16string units = ToUtf16Units(text);
    // The extra unit holds the terminator, so even empty text asks for a block of one element.
    GlobalMemoryBuffer<char16_t> buffer(units.size() + 1);
    {
        // The inner scope ends the lock before the block is handed to the clipboard.
        const LockedMemory locked = GlobalMemoryBuffer<void>::GetBuffer(buffer.Handle());
        auto* target = static_cast<char16_t*>(locked.get());
        ExpectPostcondition(buffer.SizeInElements() > units.size());
        std::copy(units.begin(), units.end(), target);
        target[units.size()] = u'\0';
    }
    // Emptied only once the new text is ready, so a failed allocation leaves the old contents in
    // place.
    Empty();
    ExpectPostcondition(Clip::SetClipboardData(Clip::FormatUnicodeText, buffer.Handle()));
    // Reached only when the clipboard has taken the block; on failure the throw above leaves
    // ownership with buffer.
    buffer.Release();
}

}  // namespace Orlevant
