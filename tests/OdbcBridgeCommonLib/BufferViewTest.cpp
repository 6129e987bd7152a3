// Wire primitives: byte layouts, overflow and precondition failures, guarded conversions.
#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/CheckedCast.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

using namespace Orlevant;
using namespace WireTest;

namespace {

// Fixes the byte layout that BufferView writes and reads, and the way it fails when room or data
// runs out. Most tests lay a view over a small byte vector, write or read through it, and then
// check the bytes, the exception text and Remaining(), which shows how far the view advanced.
// Writes that do not fit throw BufferViewOverflowException, while reads past the end and excessive
// limits fail a precondition with std::logic_error. The length-prefixed reader and writer build on
// the same view. The last part checks the range-checked integer conversions and their messages.
struct EncodingCase {
    const char* name;
    std::function<void(BufferView&)> write;
    Bytes expected;
};

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

// Compares the whole output, so an extra, missing or padded byte fails as well as a wrong one.
TEST_P(EncodingTest, WritesTheExactBytes) {
    EXPECT_EQ(Written(GetParam().write), GetParam().expected);
}

const std::vector<std::uint16_t> abc = {'a', 'b', 'c'};
// The terminator is an ordinary unit to the writer: it raises the count from 3 to 4 and adds two
// bytes.
const std::vector<std::uint16_t> abcNul = {'a', 'b', 'c', 0};

// Numbers go out with the low byte first, so 0x01020304 becomes 4, 3, 2, 1. Texts start with a
// 4-byte count of units, not bytes: abc in UTF-16 has the count 3 and then 6 bytes. An optional is
// a marker byte, followed by the value only when it is present. The row names become part of the
// test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Primitives, EncodingTest,
    testing::Values(
        EncodingCase{"I16", [](BufferView& v) { v.Write(std::int16_t{-2}); }, {0xFE, 0xFF}},
        EncodingCase{"U32", [](BufferView& v) { v.Write(std::uint32_t{0x01020304}); }, {4, 3, 2, 1}},
        EncodingCase{"I64", [](BufferView& v) { v.Write(std::int64_t{-1}); }, Bytes(8, 0xFF)},
        EncodingCase{"AbsentOptional", [](BufferView& v) { v.Write(OptionalInt32{}); }, {0}},
        EncodingCase{"PresentOptional", [](BufferView& v) { v.Write(OptionalInt32{7, true}); }, {1, 7, 0, 0, 0}},
        EncodingCase{"EmptyByteString", [](BufferView& v) { v.Write(std::string()); }, {0, 0, 0, 0}},
        EncodingCase{"ByteString", [](BufferView& v) { v.Write(std::string("ab")); }, {2, 0, 0, 0, 'a', 'b'}},
        EncodingCase{"Utf16", [](BufferView& v) { v.Write(abc); }, {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}},
        EncodingCase{"Utf16WithTerminator", [](BufferView& v) { v.Write(abcNul); },
                     {4, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}},
        // No alignment: the i32 after the marker starts at an odd offset.
        EncodingCase{"ArgumentList", [](BufferView& v) { v.WriteAll(std::uint16_t{1}, OptionalInt32{5, true}, std::int16_t{2}); },
                     {1, 0, 1, 5, 0, 0, 0, 2, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BufferViewTest, ReadsBackWhatWasWritten) {
    Bytes bytes = Written([](BufferView& v) {
        // The value 1 << 40 does not fit 32 bits, so a shortened read would show. After "xyz" the
        // view stands at offset 17, so the UTF-16 text that follows is read from an odd address.
        v.WriteAll(std::int16_t{-3}, std::uint64_t{1} << 40, std::string("xyz"), abc, std::string());
    });
    BufferView view(bytes.data(), bytes.size());
    EXPECT_EQ(view.Read<std::int16_t>(), -3);
    EXPECT_EQ(view.Read<std::uint64_t>(), std::uint64_t{1} << 40);
    EXPECT_EQ(view.Read<std::string>(), "xyz");
    EXPECT_EQ(view.Read<std::vector<std::uint16_t>>(), abc);
    // Written as an empty std::string and read as a byte vector: both have the same layout.
    EXPECT_EQ(view.Read<std::vector<std::uint8_t>>(), Bytes{});  // a count of 0 as the last 4 bytes
    EXPECT_EQ(view.Remaining(), 0u);
}

TEST(BufferViewTest, ReadsAFixedArrayInOnePiece) {
    // A fixed array has no count in front. Six bytes are taken, including the NUL that the string
    // comparison needs, and the 9 is left over.
    Bytes bytes = {'H', 'Y', '0', '0', '0', 0, 9};
    BufferView view(bytes.data(), bytes.size());
    const auto state = view.Read<std::array<char, 6>>();
    EXPECT_STREQ(state.data(), "HY000");
    EXPECT_EQ(view.Remaining(), 1u);
}

TEST(BufferViewTest, AFailedWriteNamesWhatItNeededAndLeavesTheViewAsItWas) {
    Bytes room(4);
    BufferView full(room.data(), room.size());
    full.Write(std::int32_t{1});
    EXPECT_EQ(full.Remaining(), 0u);
    // The two numbers are the bytes needed and the bytes left.
    EXPECT_EQ(MessageOf<BufferViewOverflowException>([&] { full.Write(std::int32_t{2}); }), Overflow(4, 0));

    BufferView three(room.data(), 3);
    EXPECT_EQ(MessageOf<BufferViewOverflowException>([&] { three.Write(std::int32_t{2}); }), Overflow(4, 3));
    // A number that does not fit is not written in part, so the three bytes are still free.
    EXPECT_EQ(three.Remaining(), 3u);

    // The count of a string stays written when its units do not fit.
    Bytes nine(9);
    // The count takes 4 of the 9 bytes and leaves 5, one too few for three units of 2 bytes. A
    // failed write of a text therefore moves the view on by its count.
    BufferView partial(nine.data(), nine.size());
    EXPECT_EQ(MessageOf<BufferViewOverflowException>([&] { partial.Write(abc); }), Overflow(6, 5));
    EXPECT_EQ(partial.Remaining(), 5u);

    Bytes one(1);
    // The marker byte fits and the value does not, so the failure names the 4 bytes of the value
    // with 0 left.
    BufferView marker(one.data(), 1);
    EXPECT_EQ(MessageOf<BufferViewOverflowException>([&] { marker.Write(OptionalInt32{1, true}); }), Overflow(4, 0));
}

TEST(BufferViewTest, TryWriteAllWritesWhatWriteAllWritesOrNothing) {
    Bytes expected(7);
    BufferView one(expected.data(), expected.size());
    one.WriteAll(std::uint16_t{0x0102}, std::int32_t{-3}, std::uint8_t{9});
    // The fill value shows whether a byte was touched. The three values take 2 + 4 + 1 = 7 of the
    // 8 bytes.
    Bytes written(8, 0xEE);
    BufferView view(written.data(), written.size());
    EXPECT_TRUE(view.TryWriteAll(std::uint16_t{0x0102}, std::int32_t{-3}, std::uint8_t{9}));
    EXPECT_EQ(view.Remaining(), 1u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 7), expected);
    // Two bytes do not fit into the one left: the result is false instead of an exception, and the
    // last byte keeps its fill.
    EXPECT_FALSE(view.TryWriteAll(std::uint16_t{1}));
    EXPECT_EQ(view.Remaining(), 1u);
    EXPECT_EQ(written.back(), 0xEE);
}

TEST(BufferViewTest, ShortReadsAndLimitsFailTheirOwnPreconditions) {
    ASSERT_NE(ShortReadFailure().find("Precondition failed at "), std::string::npos);
    // The two messages must differ, or the comparisons below could not tell which precondition
    // failed.
    ASSERT_NE(ShortReadFailure(), LimitFailure());

    // The count promises 5 bytes but 2 follow.
    Bytes countTooLarge = {5, 0, 0, 0, 'a', 'b'};
    BufferView strings(countTooLarge.data(), countTooLarge.size());
    EXPECT_EQ(MessageOf<std::logic_error>([&] { strings.Read<std::string>(); }), ShortReadFailure());

    Bytes two = {1, 2};
    BufferView scalar(two.data(), two.size());
    EXPECT_EQ(MessageOf<std::logic_error>([&] { scalar.Read<std::int32_t>(); }), ShortReadFailure());
    // The failed read consumed nothing, so the checks below still start from 2 bytes.
    EXPECT_EQ(scalar.Remaining(), 2u);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { scalar.ReadSpan(3); }), ShortReadFailure());
    EXPECT_EQ(MessageOf<std::logic_error>([&] { scalar.Limit(3); }), LimitFailure());
    // A limit equal to what is left is allowed; 3 was one too many.
    scalar.Limit(2);
    EXPECT_EQ(scalar.Remaining(), 2u);

    BufferView empty;
    // Reading zero bytes is valid even from an empty view into a null destination.
    empty.ReadBytes(nullptr, 0);
    EXPECT_TRUE(empty.ReadRemaining().empty());
}

TEST(BufferViewTest, OpenLengthPrefixedChecksThePrefix) {
    // Three bytes cannot hold the 4-byte prefix, so this is a short read. A prefix of 6 fits the
    // ten bytes exactly, while 7 exceeds the 6 bytes behind it and breaks the limit.
    Bytes three = {0, 0, 0};
    EXPECT_EQ(MessageOf<std::logic_error>([&] { BufferView::OpenLengthPrefixed(three.data(), 3); }),
              ShortReadFailure());
    Bytes ten = {6, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(BufferView::OpenLengthPrefixed(ten.data(), ten.size()).Remaining(), 6u);
    ten[0] = 7;
    EXPECT_EQ(MessageOf<std::logic_error>([&] { BufferView::OpenLengthPrefixed(ten.data(), ten.size()); }),
              LimitFailure());
}

TEST(BufferViewTest, LengthPrefixedWriterFillsInItsLengthWhateverHappens) {
    // The braces matter: the prefix is looked at after the writer's scope has ended. It counts the
    // payload without its own 4 bytes, here 4 + 2 = 6.
    Bytes room(16, 0xEE);
    {
        LengthPrefixedWriter block(room.data(), room.size());
        block.WriteAll(std::uint32_t{1}, std::uint16_t{2});
    }
    EXPECT_EQ(Bytes(room.begin(), room.begin() + 4), (Bytes{6, 0, 0, 0}));
    {
        LengthPrefixedWriter block(room.data(), room.size());
    }
    EXPECT_EQ(Bytes(room.begin(), room.begin() + 4), (Bytes{0, 0, 0, 0}));
    // A write that fails leaves the block with the length of what was written.
    EXPECT_THROW(
        {
            LengthPrefixedWriter block(room.data(), 8);
            block.Write(std::uint16_t{3});
            block.Write(std::uint32_t{4});
        },
        BufferViewOverflowException);
    EXPECT_EQ(Bytes(room.begin(), room.begin() + 4), (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(MessageOf<BufferViewOverflowException>([&] { LengthPrefixedWriter block(room.data(), 3); }),
              Overflow(4, 3));
}

TEST(BufferViewTest, AMovedFromViewHasNothingLeft) {
    Bytes room(8);
    BufferView source(room.data(), room.size());
    BufferView target(std::move(source));
    EXPECT_EQ(target.Remaining(), 8u);
    EXPECT_EQ(source.Remaining(), 0u);
    // The moved-from view must refuse writes, since the target now covers the same bytes.
    EXPECT_THROW(source.Write(std::uint8_t{1}), BufferViewOverflowException);
}

struct CastCase {
    const char* name;
    std::function<void()> cast;
    std::string failure;  // empty: the value passes
};

class CheckedCastTest : public testing::TestWithParam<CastCase> {};

TEST_P(CheckedCastTest, PassesOrNamesValueAndBound) {
    // Rows with an empty text must pass without an exception; the others must give exactly this
    // message.
    if (GetParam().failure.empty()) {
        EXPECT_NO_THROW(GetParam().cast());
    } else {
        EXPECT_EQ(MessageOf<std::runtime_error>(GetParam().cast), GetParam().failure);
    }
}

// The values lie on the bounds or beyond them. Negative input to an unsigned target is the case to
// watch: a plain conversion would turn -1 into 4294967295, so the sign has to be checked first. In
// the same way 9223372036854775808 is one more than a signed 64-bit number holds.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CheckedCastTest,
    testing::Values(
        CastCase{"Int16Above", [] { CheckedCastToInt16(std::int64_t{70000}); }, "70000 is out of range: > 32767"},
        CastCase{"Int16Below", [] { CheckedCastToInt16(std::int64_t{-40000}); }, "-40000 is out of range: < -32768"},
        CastCase{"Int16Edges", [] { CheckedCastToInt16(std::int64_t{32767}); CheckedCastToInt16(std::int64_t{-32768}); }, ""},
        CastCase{"Int16FromUnsigned", [] { CheckedCastToInt16(std::uint64_t{9223372036854775807ULL}); },
                 "9223372036854775807 is out of range: > 32767"},
        CastCase{"UInt16", [] { CheckedCastToUInt16(std::uint64_t{65536}); }, "65536 is out of range: > 65535"},
        CastCase{"UInt32Negative", [] { CheckedCastToUInt32(std::int64_t{-1}); }, "-1 is out of range: < 0"},
        CastCase{"UInt32Above", [] { CheckedCastToUInt32(std::uint64_t{4294967296ULL}); },
                 "4294967296 is out of range: > 4294967295"},
        CastCase{"UInt32Edge", [] { CheckedCastToUInt32(std::uint64_t{4294967295ULL}); }, ""},
        CastCase{"Int32Above", [] { CheckedCastToInt32(std::int64_t{2147483648LL}); },
                 "2147483648 is out of range: > 2147483647"},
        CastCase{"Int32Edge", [] { CheckedCastToInt32(std::int64_t{-2147483648LL}); }, ""},
        CastCase{"Int64", [] { CheckedCastToInt64(std::uint64_t{9223372036854775808ULL}); },
                 "9223372036854775808 is out of range: > 9223372036854775807"},
        CastCase{"Unsigned", [] { CheckedCastToUnsigned(std::int32_t{-5}); }, "-5 is out of range: < 0"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
