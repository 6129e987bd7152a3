// System error numbers turned into message texts.
#include "CommonNonMfcLib/SystemMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using Orlevant::MessageSource;

TEST(SystemMessagesTest, TextsOfKnownAndUnknownNumbers) {
    struct Case {
        unsigned long id;
        MessageSource source;
        const char* expected;
    } const cases[] = {
        {0, MessageSource::System, ""},                                            // no error, no text
        {0, MessageSource::NtStatus, ""},                                          // same for a status
        {2, MessageSource::System, "The system cannot find the file specified.\r\n"},  // known code
        {5, MessageSource::System, "Access is denied.\r\n"},                       // known code
        {0xC0000094, MessageSource::NtStatus, "{EXCEPTION}\r\nInteger division by zero.\r\n"},
        {424242, MessageSource::System, "Unknown error 424242\r\n"},               // not in the table
        {0xC0000094, MessageSource::System, "Unknown error -1073741676\r\n"},      // a status is no Win32 code
        {2, MessageSource::NtStatus, "Unknown error 2\r\n"},                       // nor the other way round
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Orlevant::FormatSystemMessage(c.id, c.source), c.expected) << c.id;
    }
    EXPECT_EQ(Orlevant::GetNtStatusText(0xC0000094), "{EXCEPTION}\r\nInteger division by zero.\r\n");
}

TEST(SystemMessagesTest, LastErrorUsesTheErrnoText) {
    errno = ENOENT;
    EXPECT_EQ(Orlevant::GetLastErrorText(), std::strerror(ENOENT));
    errno = 0;
    EXPECT_EQ(Orlevant::GetLastErrorText(), "");
}

}  // namespace
