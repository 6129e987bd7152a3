// Message texts for the system's error numbers, for exception and log messages.
#pragma once

#include <string>

namespace Orlevant {

// Where a message number comes from: a Win32 error code or an NTSTATUS code.
enum class MessageSource { System, NtStatus };

// The text of the number with its line end; the empty text for 0, and
// "Unknown error <n>" for a number outside our table. Never fails.
std::string FormatSystemMessage(unsigned long messageId, MessageSource source = MessageSource::System);
// The text of the calling thread's last system failure (errno), through strerror;
// the empty text when there is none.
std::string GetLastErrorText();
// The text of an NTSTATUS code, as FormatSystemMessage gives it.
std::string GetNtStatusText(unsigned long status);

}  // namespace Orlevant
