// The create-server-thread request and reply as the management channel carries them.
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Orlevant;
using namespace WireTest;

namespace {

// A framed request: length, kind, thread id and name, as the client's channel writes it.
Bytes Request(std::uint32_t threadId, const std::vector<std::uint16_t>& name) {
    // More than the requests here need: the longest, with 40 units, takes 96 bytes.
    Bytes room(1024);
    {
        LengthPrefixedWriter request(room.data(), room.size());
        request.WriteAll(CreateServerThreadRequestKind, threadId, name);
    }
    std::uint32_t length = 0;
    // Read after the writer's scope has ended. The prefix does not count itself, hence the 4 added
    // when the room is cut to size.
    std::memcpy(&length, room.data(), 4);
    room.resize(4 + length);
    return room;
}

TEST(CreateServerThreadRequestTest, IsKindThreadIdAndTheNameWithoutTerminator) {
    // The length 12 is kind, thread id and name count at 4 bytes each; an empty name adds nothing.
    EXPECT_EQ(Request(0x01020304, {}), (Bytes{12, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0}));
    const Bytes forty = Request(7, std::vector<std::uint16_t>(40, 'n'));
    // 4 bytes of length, then 4 + 4 + 4 + 80 = 92. The name's count stands at offset 12.
    ASSERT_EQ(forty.size(), 96u);
    EXPECT_EQ(forty[0], 92);
    EXPECT_EQ(forty[12], 40);

    Bytes copy = forty;
    BufferView view = BufferView::OpenLengthPrefixed(copy.data(), copy.size());
    EXPECT_EQ(view.Read<std::uint32_t>(), CreateServerThreadRequestKind);
    // The kind has to be read first, because the request record starts at the thread id.
    const auto read = view.Read<CreateServerThreadRequest>();
    EXPECT_EQ(read.clientThreadId, 7u);
    EXPECT_EQ(read.channelName.size(), 40u);
}

TEST(CreateServerThreadRequestTest, ANameTooLongForTheChannelOverflows) {
    Bytes room(ManagementChannelSize);
    LengthPrefixedWriter request(room.data(), room.size());
    // Length, kind, thread id and count use 16 bytes and leave 1008, which is 504 units. One unit
    // more needs 1010.
    EXPECT_NO_THROW(request.WriteAll(CreateServerThreadRequestKind, std::uint32_t{1}, std::vector<std::uint16_t>(504, 'n')));
    Bytes again(ManagementChannelSize);
    LengthPrefixedWriter tooLong(again.data(), again.size());
    EXPECT_EQ(MessageOf<BufferViewOverflowException>(
                  [&] { tooLong.WriteAll(CreateServerThreadRequestKind, std::uint32_t{1}, std::vector<std::uint16_t>(505, 'n')); }),
              Overflow(1010, 1008));
}

CreateServerThreadResult ReadResult(Bytes bytes) {
    BufferView view(bytes.data(), bytes.size());
    return ReadCreateServerThreadResult(view);
}

TEST(CreateServerThreadResultTest, HoldsTheThreadIdOrTheServersErrorCode) {
    // The first 4 bytes choose the alternative, the next 4 are its value: 0x1092 is 4242.
    const auto created = ReadResult({0, 0, 0, 0, 0x92, 0x10, 0, 0});
    ASSERT_EQ(created.index(), 0u);
    EXPECT_EQ(std::get<0>(created), 4242u);
    const auto failed = ReadResult({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(failed.index(), 1u);
    EXPECT_EQ(std::get<1>(failed), 4294967295u);

    // Writing and rereading must keep the alternative as well as the number.
    for (const auto& result : {created, failed}) {
        const Bytes written = Written([&](BufferView& v) { WriteCreateServerThreadResult(v, result); });
        EXPECT_EQ(ReadResult(written), result);
    }
}

TEST(CreateServerThreadResultTest, RefusesOtherAlternativesBeforeLookingForTheValue) {
    // No value follows the index 2, so this message shows that the index is checked first. With
    // the valid index 0 the missing value is a short read.
    EXPECT_EQ(MessageOf<std::runtime_error>([] { ReadResult({2, 0, 0, 0}); }), "Invalid index 2 for variant of size 2");
    EXPECT_EQ(MessageOf<std::logic_error>([] { ReadResult({0, 0, 0, 0}); }), ShortReadFailure());
}

}  // namespace
