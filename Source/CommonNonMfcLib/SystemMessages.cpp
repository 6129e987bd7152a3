// Our own table of the Win32 and NTSTATUS texts the suite raises or reports.
#include "CommonNonMfcLib/SystemMessages.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace Orlevant {
namespace {

// Finds message texts for Win32 and NTSTATUS codes in two fixed tables, and the text for errno
// through strerror. FormatSystemMessage picks the table by source, and GetNtStatusText is its
// short form for NTSTATUS. A number that the chosen table lacks gets a generic text instead of an
// error. The table texts and the generic one end with CR LF, the strerror texts do not.
struct MessageText {
    unsigned long id;
    const char* text;
};

constexpr MessageText SystemTexts[] = {
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {14, "Not enough memory resources are available to complete this operation.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {127, "The specified procedure could not be found.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {258, "The wait operation timed out.\r\n"},
    {1460, "This operation returned because the timeout period expired.\r\n"},
};

// The placeholders in the first entry are part of the text and are returned unfilled.
constexpr MessageText NtStatusTexts[] = {
    {0xC0000005, "The instruction at 0x%p referenced memory at 0x%p. The memory could not be %s.\r\n"},
    {0xC0000017, "{Not Enough Quota}\r\nNot enough virtual memory or paging file quota is available to "
                 "complete the specified operation.\r\n"},
    {0xC000001D, "{EXCEPTION}\r\nIllegal Instruction\r\nAn attempt was made to execute an illegal "
                 "instruction.\r\n"},
    {0xC0000094, "{EXCEPTION}\r\nInteger division by zero.\r\n"},
    {0xC00000FD, "A new guard page for the stack cannot be created.\r\n"},
    {0xC000013A, "{Application Exit by CTRL+C}\r\nThe application terminated as a result of a CTRL+C.\r\n"},
};

// The array length is deduced, so tables of different sizes share one scan and a new entry needs
// no count changed. The first match wins. Looking up 0xC0000005 in the Win32 table finds nothing
// and gives "Unknown error -1073741819".
template <std::size_t N>
std::string Lookup(const MessageText (&table)[N], unsigned long id) {
    for (const MessageText& entry : table) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    // Signed, as the number is printed for a Win32 code; NTSTATUS codes read better
    // that way too than as huge unsigned values.
    return "Unknown error " + std::to_string(static_cast<int>(id)) + "\r\n";
}

}  // namespace

std::string FormatSystemMessage(unsigned long messageId, MessageSource source) {
    // Zero gives an empty text before any table is searched, so it never reads as an unknown
    // error.
    if (messageId == 0) {
        return {};
    }
    return source == MessageSource::NtStatus ? Lookup(NtStatusTexts, messageId)
                                             : Lookup(SystemTexts, messageId);
}

std::string GetLastErrorText() {
    // Copied first, since later library calls may change errno; for the same reason the function
    // must be called right after the failure. The number comes from errno, so neither table is
    // used.
    const int error = errno;
    return error == 0 ? std::string() : std::string(std::strerror(error));
}

std::string GetNtStatusText(unsigned long status) {
    return FormatSystemMessage(status, MessageSource::NtStatus);
}

}  // namespace Orlevant
