// The clipboard scope, Unicode text placement and the memory block's preconditions.
#include "CommonNonMfcLib/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "CommonNonMfcLib/GlobalMemoryBuffer.h"
#include "CommonNonMfcLib/Util.h"

namespace {

namespace Clip = Platform::Clipboard;
// Any nonzero value serves as an owner here; 0 stands for no window and is refused in the tests
// below.
constexpr Clip::OwnerWindow Owner = 0x1234;

// Returns the stored UTF-16 units with their closing NUL, so expected strings must count it. With
// no Unicode text present it returns a marker that has no closing NUL and so equals none of them.
std::u16string ClipboardUnits() {
    const auto bytes = Clip::GetClipboardData(Clip::FormatUnicodeText);
    if (!bytes) {
        return u"<none>";
    }
    std::u16string units(bytes->size() / 2, u'\0');
    std::memcpy(units.data(), bytes->data(), units.size() * 2);
    return units;
}

::testing::AssertionResult FailsWith(const std::function<void()>& action, const std::string& start) {
    // Only std::logic_error is judged; another exception type passes through to the test
    // framework. The message is compared by its beginning alone, since what follows "failed at "
    // may differ from case to case.
    try {
        action();
    } catch (const std::logic_error& error) {
        if (std::string(error.what()).rfind(start, 0) == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "message: " << error.what();
    }
    return ::testing::AssertionFailure() << "no std::logic_error";
}

// The explicit lengths take in the literal's own NUL: "abc" gives 4 units. The last case also
// gives 4: one for U+00E9, two for the surrogate pair of U+1F600 and the NUL.
TEST(ClipboardTest, PlacesTextWithClosingNul) {
    struct Case {
        std::wstring text;
        std::u16string expected;
    } const cases[] = {
        {L"", std::u16string(1, u'\0')},                          // an empty text is one NUL
        {L"abc", std::u16string(u"abc", 4)},                      // plain text plus NUL
        {L"\u00e9\U0001F600", std::u16string(u"\u00e9\U0001F600", 4)},  // beyond 16 bits: a surrogate pair
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Orlevant::Util::CopyToClipboard(Owner, c.text));
        EXPECT_EQ(ClipboardUnits(), c.expected);
    }
    // The narrow overload reads its text as UTF-8: these 6 bytes become 4 units, plus the NUL
    // makes 5.
    Orlevant::Util::CopyToClipboard(Owner, CString("gr\xC3\xBC\xC3\x9F"));
    EXPECT_EQ(ClipboardUnits(), std::u16string(u"gr\u00fc\u00df", 5));
}

TEST(ClipboardTest, ScopeHoldsTheClipboardForOneOwner) {
    {
        // The inner block sets the lifetime of this scope, which must still be open when the
        // second owner tries and be gone before the last check.
        Orlevant::Clipboard held(Owner);
        // A clipboard held by another owner raises std::runtime_error, unlike the broken
        // conditions below, which raise std::logic_error.
        try {
            Orlevant::Clipboard other(Owner + 1);
            FAIL() << "a second owner opened the clipboard";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot open the Clipboard");
        }
    }
    // Closed when the scope ended: another owner may open it now.
    EXPECT_NO_THROW(Orlevant::Clipboard(Owner + 1));
}

// The two size cases differ: SIZE_MAX / 2 + 1 elements of 2 bytes wrap to 0 in size_t, while
// 1073741824 elements make 2147483648 bytes, which a 64-bit size_t holds, so a limit and not a
// wrap must refuse them.
TEST(ClipboardTest, BrokenConditionsRaiseLogicErrors) {
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* start;
    } const cases[] = {
        {"no owner window, narrow", [] { Orlevant::Util::CopyToClipboard(0, CString("x")); }, "Precondition failed at "},
        {"no owner window, wide", [] { Orlevant::Util::CopyToClipboard(0, std::wstring(L"x")); },
         "Precondition failed at "},
        {"size in bytes overflows", [] { Orlevant::GlobalMemoryBuffer<char16_t> b(SIZE_MAX / 2 + 1); },
         "Precondition failed at "},
        {"too many characters", [] { Orlevant::GlobalMemoryBuffer<char16_t> b(1073741824); },
         "Precondition failed at "},
        {"empty buffer", [] { Orlevant::GlobalMemoryBuffer<void> b(0); }, "Precondition failed at "},
        {"lock of no block", [] { Orlevant::GlobalMemoryBuffer<void>::GetBuffer(nullptr); },
         "Postcondition failed at "},
        {"empty a closed clipboard",
         [] {
             // The clipboard is closed behind the scope's back, so Empty() throws and the scope is
             // then destroyed with the clipboard already closed.
             Orlevant::Clipboard clipboard(Owner);
             Clip::CloseClipboard();
             clipboard.Empty();
         },
         "Postcondition failed at "},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the name
        // tells which one failed.
        EXPECT_TRUE(FailsWith(c.action, c.start)) << c.name;
    }
}

TEST(ClipboardTest, FailedPlacementLeavesNoPartialText) {
    ASSERT_TRUE(Orlevant::Util::CopyToClipboard(Owner, std::wstring(L"before")));
    Orlevant::Clipboard clipboard(Owner);
    // Closed underneath the scope: emptying fails before anything is placed.
    Clip::CloseClipboard();
    EXPECT_TRUE(FailsWith([&] { clipboard.SetText(L"after"); }, "Postcondition failed at "));
    // The earlier text survives whole: 6 letters and the NUL.
    EXPECT_EQ(ClipboardUnits(), std::u16string(u"before", 7));
}

TEST(ClipboardTest, BufferCountsElementsAndHandsOwnershipOn) {
    Orlevant::GlobalMemoryBuffer<char16_t> buffer(5);
    EXPECT_EQ(buffer.SizeInBytes(), 10U);
    EXPECT_EQ(buffer.SizeInElements(), 5U);
    {
        // GetBuffer takes a bare handle, so the void form can lock a block made for char16_t. The
        // inner block ends the lock before the handle is released.
        const Orlevant::LockedMemory locked = Orlevant::GlobalMemoryBuffer<void>::GetBuffer(buffer.Handle());
        EXPECT_NE(locked.get(), nullptr);
    }
    // After Release() the buffer holds no handle, so the test itself has to free the block.
    Clip::MemoryHandle block = buffer.Release();
    EXPECT_EQ(buffer.Handle(), nullptr);
    Clip::FreeMemory(block);
}

}  // namespace
