// ODBC values, argument texts, binding records and value blocks on the wire and in caller buffers.
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcBridgeCommonLib/ValueTravel.h"
#include "OdbcBridgeCommonLib/WireFrame.h"
#include "TestSeed.h"
#include "WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlext.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <tuple>

using namespace Orlevant;
using namespace WireTest;

namespace {

// Checks how ODBC values, argument texts, binding records, blocks of column values and row
// diagnostics are turned into bytes, and how what comes back is stored in a caller's buffers. The
// writer tests compare complete byte sequences or sizes. The reader tests prefill their buffers
// with a marker value, so that a store that should not happen becomes visible. Refused input is
// recognised by its message, and by a buffer left unchanged where that matters. The diagnostics
// test at the end runs writer and reader over random rows, each of which may refer to the row
// before it.
TEST(OdbcValueTest, TravelsMemberByMemberWhateverTheKind) {
    OdbcValue unsigned7;
    unsigned7.kind = 2;
    unsigned7.integer = 7;
    EXPECT_EQ(Written([&](BufferView& v) { WriteOdbcValue(v, unsigned7); }),
              (Bytes{2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Both text counts are present even when unused. The layout is kind (4 bytes), integer (8),
    // narrow count (4), wide count (4) and then the two units of text, 24 bytes in all.
    OdbcValue wide;
    wide.kind = 4;
    wide.wideText = {'a', 'b'};
    const Bytes bytes = Written([&](BufferView& v) { WriteOdbcValue(v, wide); });
    EXPECT_EQ(bytes, (Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b', 0}));

    Bytes copy = bytes;
    BufferView view(copy.data(), copy.size());
    const OdbcValue read = ReadOdbcValue(view);
    EXPECT_EQ(read.kind, 4);
    EXPECT_EQ(read.wideText, wide.wideText);
    // Nothing may be left over, or the next value in a message would be read from the wrong place.
    EXPECT_EQ(view.Remaining(), 0u);
}

// A setter's value is an unsigned 32-bit kind with the integer and no texts.
TEST(OdbcValueTest, ASetterValueIsTheUnsignedKind) {
    EXPECT_EQ(Written([](BufferView& v) { WriteOdbcValue(v, SetterValue(7)); }),
              (Bytes{2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Both ends reckon the room of a fetched row and of a refusal from these sizes:
// they must be the bytes that the encoders write.
TEST(WireSizesTest, AreTheBytesThatTheEncodersWrite) {
    const char value[] = "abc";
    // Binary data is sent by its length without a terminator, so each item carries exactly 3
    // bytes. With index, indicator and byte count at 2 + 4 + 4 bytes, two items and the block's
    // count come to 4 + 2 * 13 = 30.
    const BoundValue three{1, SQL_C_BINARY, value, 3, 3};
    const BoundValue twice[] = {three, three};
    EXPECT_EQ(Written([](BufferView& v) { WriteBoundValues(v, {}); }).size(), ValuesBlockCountSize);
    EXPECT_EQ(Written([&](BufferView& v) { WriteBoundValues(v, twice); }).size(),
              ValuesBlockCountSize + 2 * (ValuesBlockItemHeaderSize + 3));
    EXPECT_EQ(Written([](BufferView& v) { v.Write(std::int16_t{SQL_SUCCESS}); }).size(), ReturnCodeSize);
    // An SQLSTATE goes out as five characters and a NUL, without a count.
    EXPECT_EQ(Written([](BufferView& v) { v.Write(std::array<char, SqlStateUnits>{}); }).size(), std::size_t{6});

    // An empty message leaves just the fixed part of a refusal: 4 bytes of frame length, 4 of
    // response type and 4 of text count. The text of a real refusal comes on top of that.
    Bytes frame(64, 0xEE);
    {
        LengthPrefixedWriter refusal(frame.data(), frame.size());
        refusal.Write(ToWire(ResponseType::ServerException));
        refusal.Write(std::string());
    }
    BufferView written = BufferView::OpenLengthPrefixed(frame.data(), frame.size());
    EXPECT_EQ(FrameLengthSize + written.Remaining(), ServerExceptionHeaderSize);
    // The response type numbers are part of the protocol, so changing them breaks the other end.
    EXPECT_EQ(written.Read<std::int32_t>(), 1);
    EXPECT_EQ(ToWire(ResponseType::Result), 0);
}

TEST(ArgumentTextTest, CarriesTheTextAndOneNulOrNothing) {
    const std::uint16_t abcdef[] = {'a', 'b', 'c', 'd', 'e', 'f', 0};
    const std::uint16_t empty[] = {0};
    // A null pointer gives an empty vector, while an empty text gives a single NUL, so the
    // receiver can tell the two apart.
    EXPECT_TRUE(ToWideArgument(nullptr, 5).empty());
    EXPECT_EQ(ToWideArgument(empty, SQL_NTS), (std::vector<std::uint16_t>{0}));
    // An explicit length wins over the terminator: three units are taken and a NUL is added. With
    // SQL_NTS the text is measured up to its NUL, which gives 6 + 1 units.
    EXPECT_EQ(ToWideArgument(abcdef, 3), (std::vector<std::uint16_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(ToWideArgument(abcdef, SQL_NTS).size(), 7u);
    // Of the negative lengths, -1 is not SQL_NTS, and the argument counts as absent.
    EXPECT_TRUE(ToWideArgument(abcdef, -1).empty());
    const auto* narrow = reinterpret_cast<const std::uint8_t*>("x\0y");
    // The NUL in the middle is data, because the length is given; the terminator follows as a
    // fourth byte.
    EXPECT_EQ(ToNarrowArgument(narrow, 3), (std::vector<std::uint8_t>{'x', 0, 'y', 0}));
    EXPECT_EQ(ToNarrowArgument(narrow, 0), (std::vector<std::uint8_t>{0}));
}

TEST(BindingRecordTest, SendsNumberLengthAndTypeWithTheLengthClamped) {
    // The order on the wire is number (2 bytes), buffer length (4), C type (2).
    EXPECT_EQ(Written([](BufferView& v) { WriteBindingRecord(v, MakeBindingRecord(2, SQL_C_CHAR, 100)); }),
              (Bytes{2, 0, 100, 0, 0, 0, 1, 0}));
    // A length beyond 32 bits signed is cut to the largest value and not refused, unlike the
    // checked casts elsewhere.
    EXPECT_EQ(MakeBindingRecord(1, SQL_C_CHAR, 3000000000LL).bufferLength, 2147483647);
}

// One bound value and the number of bytes expected on the wire for it, which depends on the C
// type, the buffer length and the indicator together.
struct BoundValueCase {
    const char* name;
    std::int16_t cType;
    std::uint64_t bufferLength;
    std::int64_t lengthIndicator;
    std::uint32_t sentBytes;
};

class WriteBoundValuesTest : public testing::TestWithParam<BoundValueCase> {};

TEST_P(WriteBoundValuesTest, SendsIndexIndicatorAndTheBytesTheBufferHolds) {
    const auto& row = GetParam();
    // Every byte holds its own offset, so data taken from the wrong place would differ. The buffer
    // is longer than the largest bufferLength in the rows, 100.
    std::vector<std::uint8_t> buffer(200);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i);
    }
    const BoundValue value{3, row.cType, buffer.data(), row.bufferLength, row.lengthIndicator};
    const Bytes bytes = Written([&](BufferView& v) { WriteBoundValues(v, {&value, 1}); });
    Bytes expected = {1, 0, 0, 0, 3, 0};
    // The indicator is 64 bits wide for the caller and 32 bits on the wire.
    const auto indicator = static_cast<std::int32_t>(row.lengthIndicator);
    expected.insert(expected.end(), reinterpret_cast<const std::uint8_t*>(&indicator),
                    reinterpret_cast<const std::uint8_t*>(&indicator) + 4);
    expected.insert(expected.end(), reinterpret_cast<const std::uint8_t*>(&row.sentBytes),
                    reinterpret_cast<const std::uint8_t*>(&row.sentBytes) + 4);
    expected.insert(expected.end(), buffer.begin(), buffer.begin() + row.sentBytes);
    EXPECT_EQ(bytes, expected);
    // A writer that looked the C type up once for its binding sends the same.
    const ValueTravel travel = TravelOf(row.cType);
    BoundValue told = value;
    // Points at a local, which therefore has to outlive the write below.
    told.travel = &travel;
    EXPECT_EQ(Written([&](BufferView& v) { WriteBoundValues(v, {&told, 1}); }), expected);
}

// For texts the indicator leaves out the terminator, which is sent as well when the buffer holds
// it: 5 becomes 6 for narrow text, and 10 bytes become 12 for wide. With a 4-byte buffer the same
// 5 sends 4. SQL_NO_TOTAL and SQL_NTS give no usable length, so the whole buffer goes. Null data
// and default parameters send no bytes, just the indicator. The interval row sends a fixed size
// even for the indicator 0.
INSTANTIATE_TEST_SUITE_P(
    Items, WriteBoundValuesTest,
    testing::Values(BoundValueCase{"NullData", SQL_C_CHAR, 100, SQL_NULL_DATA, 0},
                    BoundValueCase{"DefaultParam", SQL_C_CHAR, 100, SQL_DEFAULT_PARAM, 0},
                    BoundValueCase{"NoTotalSendsTheBuffer", SQL_C_LONG, 50, SQL_NO_TOTAL, 50},
                    BoundValueCase{"CharWithTerminator", SQL_C_CHAR, 100, 5, 6},
                    BoundValueCase{"CharCutToBuffer", SQL_C_CHAR, 4, 5, 4},
                    BoundValueCase{"WideWithTerminator", SQL_C_WCHAR, 100, 10, 12},
                    BoundValueCase{"Long", SQL_C_LONG, 4, 4, 4},
                    BoundValueCase{"LongIntoNoBuffer", SQL_C_LONG, 0, 4, 0},
                    BoundValueCase{"NtsSendsTheBuffer", SQL_C_CHAR, 10, SQL_NTS, 10},
                    BoundValueCase{"DefaultSendsTheBuffer", SQL_C_DEFAULT, 100, 5, 100},
                    BoundValueCase{"BinaryByItsLength", SQL_C_BINARY, 100, 7, 7},
                    BoundValueCase{"IntervalWhateverItsIndicator", SQL_C_INTERVAL_DAY, 100, 0,
                                   MostFixedCTypeSize}),
    [](const auto& row) { return std::string(row.param.name); });

// A block without room for a whole item writes what fits of it, in order, and
// throws where the room ends.
TEST(WriteBoundValuesTest, AShortViewThrowsWhereItsRoomEnds) {
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    const BoundValue value{3, SQL_C_CHAR, bytes, 3, 2};
    // The block's count, then the item's index, indicator, byte count and bytes.
    const std::array<std::size_t, 5> fields = {4, 2, 4, 4, 3};
    // The whole block takes 17 bytes, so with up to 16 the last field cannot fit and the loop
    // below stops before it runs past the list.
    for (std::size_t room = 0; room < 17; ++room) {
        Bytes written(room, 0xEE);
        BufferView view(written.data(), written.size());
        std::size_t start = 0;
        std::size_t field = 0;
        // Finds the first field that does not fit. With 8 bytes, count and index take 6, so the
        // indicator needs 4 with 2 left.
        while (start + fields[field] <= room) {
            start += fields[field++];
        }
        const std::size_t needed = fields[field];
        const std::size_t left = room - start;
        EXPECT_EQ(MessageOf<BufferViewOverflowException>([&] { WriteBoundValues(view, {&value, 1}); }),
                  "attempted to write " + std::to_string(needed) + " bytes to a buffer with room for only " +
                      std::to_string(left))
            << room;
        // The fields before the failing one stay written, and that one uses up nothing.
        EXPECT_EQ(view.Remaining(), left) << room;
    }
}

TEST(WriteBoundValuesTest, RefusesOtherNegativeLengthsAndWritesAnEmptyBlock) {
    EXPECT_EQ(Written([](BufferView& v) { WriteBoundValues(v, {}); }), (Bytes{0, 0, 0, 0}));
    const std::uint8_t byte = 0;
    // The length -2 is SQL_DATA_AT_EXEC in ODBC. It has no bytes to send yet and must not be taken
    // for a huge unsigned length.
    const BoundValue dataAtExec{1, SQL_C_CHAR, &byte, 1, -2};
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { Written([&](BufferView& v) { WriteBoundValues(v, {&dataAtExec, 1}); }); }),
              "-2 is out of range: < 0");
    const ValueTravel travel = TravelOf(SQL_C_CHAR);
    // The refusal must not depend on whether the C type was looked up beforehand.
    BoundValue told = dataAtExec;
    told.travel = &travel;
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { Written([&](BufferView& v) { WriteBoundValues(v, {&told, 1}); }); }),
              "-2 is out of range: < 0");
}

// Two bound columns of 4 bytes with their indicators, and a block to read into them.
struct ReadFixture {
    // 99 and the dots below mark what has not been written.
    std::int64_t indicators[2] = {99, 99};
    char buffers[2][4] = {{'.', '.', '.', '.'}, {'.', '.', '.', '.'}};
    // The targets point into this same object, so a copy of the fixture would still write into the
    // original's buffers.
    std::vector<ShmColumnBinding> targets = {{SQL_C_CHAR, buffers[0], 4, &indicators[0]},
                                             {SQL_C_CHAR, buffers[1], 4, &indicators[1]}};

    // Builds a block with one item. The byte count comes from the data and not from the indicator,
    // so a test can let the two disagree.
    static Bytes Block(std::uint16_t index, std::int32_t indicator, const std::string& data) {
        return Written([&](BufferView& v) {
            v.WriteAll(std::uint32_t{1}, index, indicator, static_cast<std::uint32_t>(data.size()));
            v.WriteBytes(data.data(), data.size());
        });
    }
    // Gives the message of whatever the read throws, or "read" when it succeeds. MessageOf reports
    // an exception, so success throws one of its own after the call. The block is taken by value
    // and lives until the read is done.
    std::string Read(Bytes block) {
        BufferView view(block.data(), block.size());
        return MessageOf<std::exception>([&] {
            ReadBoundValues(view, targets);
            throw std::runtime_error("read");
        });
    }
};

TEST(ReadBoundValuesTest, StoresIndicatorAndBytesOfTheNamedTarget) {
    ReadFixture f;
    // The length is passed along so that the string keeps its NUL. The index counts the targets
    // from 0, so 1 names the second.
    EXPECT_EQ(f.Read(ReadFixture::Block(1, 3, std::string("ab\0", 3))), "read");
    EXPECT_EQ(f.indicators[1], 3);
    EXPECT_STREQ(f.buffers[1], "ab");
    EXPECT_EQ(f.indicators[0], 99);  // not named, untouched

    EXPECT_EQ(f.Read(ReadFixture::Block(0, SQL_NULL_DATA, "")), "read");
    EXPECT_EQ(f.indicators[0], -1);
    // Null data sets the indicator and leaves the buffer as it was.
    EXPECT_EQ(std::string(f.buffers[0], 4), "....");
}

TEST(ReadBoundValuesTest, PassesOverValuesOfWhatIsNotBoundAndRefusesWhatDoesNotFit) {
    ReadFixture f;
    // Past the targets, or at a target without buffer: nothing is stored, and the
    // items after it are read.
    Bytes twoItems = Written([](BufferView& v) {
        // Index 2 lies past the two targets. Its one data byte still has to be skipped, or the
        // second item would be read from the wrong offset.
        v.WriteAll(std::uint32_t{2}, std::uint16_t{2}, std::int32_t{1}, std::uint32_t{1});
        v.WriteBytes("a", 1);
        v.WriteAll(std::uint16_t{1}, std::int32_t{1}, std::uint32_t{2});
        // Two bytes: the letter and the literal's own NUL.
        v.WriteBytes("b", 2);
    });
    EXPECT_EQ(f.Read(twoItems), "read");
    EXPECT_EQ(f.indicators[1], 1);
    EXPECT_STREQ(f.buffers[1], "b");
    // Kept to restore the bindings after the first target has been unbound.
    const std::vector<ShmColumnBinding> bound = f.targets;
    // A default binding has no buffer, so neither the bytes nor the indicator 3 is stored.
    f.targets[0] = ShmColumnBinding{};
    EXPECT_EQ(f.Read(ReadFixture::Block(0, 3, "xyz")), "read");
    EXPECT_EQ(f.indicators[0], 99);
    EXPECT_EQ(std::string(f.buffers[0], 4), "....");
    f.targets = bound;

    // A value longer than its target's buffer is refused before anything is copied.
    const std::string tooLong = f.Read(ReadFixture::Block(0, 5, "abcde"));
    EXPECT_NE(tooLong.find("Precondition failed at "), std::string::npos);
    EXPECT_EQ(std::string(f.buffers[0], 4), "....");

    f.targets[0].bufferLength = -1;
    // A negative buffer length must fail the same precondition as a value that is too long.
    // Converted to unsigned it would pass as enormous room.
    EXPECT_EQ(f.Read(ReadFixture::Block(0, 1, "a")), tooLong);
    EXPECT_EQ(std::string(f.buffers[0], 4), "....");

    f.targets[0].bufferLength = 4;
    Bytes shortData = ReadFixture::Block(0, 2, "ab");
    // The item still announces 2 bytes while 1 is left, so the block itself is too short, although
    // the value would fit its target.
    shortData.pop_back();
    EXPECT_EQ(f.Read(shortData), ShortReadFailure());
}

// The kind chooses the width of the store: 0 is a signed 16-bit, 1 a signed 32-bit and 2 an
// unsigned 32-bit number. The destination has to be that wide, because the buffer length is not
// consulted for it: the 16-bit rows pass 0 and still store.
TEST(SetVariantOutParamTest, StoresIntegersInTheirWidthAfterTheRangeCheck) {
    std::int16_t small = 0;
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { SetVariantOutParam(&small, 0, OdbcValue{0, 32768, {}, {}}); }),
              "32768 is out of range: > 32767");
    SetVariantOutParam(&small, 0, OdbcValue{0, -32768, {}, {}});
    EXPECT_EQ(small, -32768);
    std::uint32_t word = 0;
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { SetVariantOutParam(&word, 4, OdbcValue{2, -1, {}, {}}); }),
              "-1 is out of range: < 0");
    // The largest unsigned value passes, though it would be out of range for a signed 32-bit
    // number.
    SetVariantOutParam(&word, 4, OdbcValue{2, 4294967295LL, {}, {}});
    EXPECT_EQ(word, 4294967295u);
    std::int32_t signedWord = 0;
    SetVariantOutParam(&signedWord, 4, OdbcValue{1, -7, {}, {}});
    EXPECT_EQ(signedWord, -7);
}

TEST(SetVariantOutParamTest, CopiesTextsThatFitAndTerminatesThemWhenThereIsRoom) {
    const OdbcValue tenBytes{3, 0, std::vector<std::uint8_t>(10, 'x'), {}};
    char buffer[12];
    std::memset(buffer, '.', sizeof(buffer));
    // The text fills the given length exactly, so no terminator is written and the two dots behind
    // it remain. A caller cannot count on a NUL in this case.
    SetVariantOutParam(buffer, 10, tenBytes);
    EXPECT_EQ(std::string(buffer, 12), "xxxxxxxxxx..");
    SetVariantOutParam(buffer, 12, OdbcValue{3, 0, {'a', 'b'}, {}});
    EXPECT_STREQ(buffer, "ab");

    std::memset(buffer, '.', sizeof(buffer));
    // One byte short, so the text is refused as a whole instead of being cut.
    const std::string narrowRefused = MessageOf<std::logic_error>([&] { SetVariantOutParam(buffer, 9, tenBytes); });
    EXPECT_NE(narrowRefused.find("Precondition failed at "), std::string::npos);
    // A negative length fails the same check, even for a single byte.
    EXPECT_EQ(MessageOf<std::logic_error>([&] { SetVariantOutParam(buffer, -1, OdbcValue{3, 0, {'a'}, {}}); }),
              narrowRefused);
    EXPECT_EQ(std::string(buffer, 12), "............");

    // Prefilled with 9, so the 0 found later is a terminator that was really written.
    std::uint16_t wide[3] = {9, 9, 9};
    // The buffer length counts bytes for wide text too: 6 bytes hold two units and the NUL. Three
    // bytes are too few for the 4 that the units need.
    SetVariantOutParam(wide, 6, OdbcValue{4, 0, {}, {'a', 'b'}});
    EXPECT_EQ(wide[0], 'a');
    EXPECT_EQ(wide[2], 0);
    const std::string wideRefused =
        MessageOf<std::logic_error>([&] { SetVariantOutParam(wide, 3, OdbcValue{4, 0, {}, {'a', 'b'}}); });
    // Narrow and wide text have a check of their own, each with its own message.
    EXPECT_NE(wideRefused, narrowRefused);
}

// The bytes a driver wrote go where it wrote them, as many as it wrote, whatever
// the buffer length; none for none; never more than the widest number.
TEST(SetVariantOutParamTest, CopiesWrittenBytesAsTheyAreAndNoMoreThanANumbersWidth) {
    std::array<std::uint8_t, 10> buffer{};
    const struct {
        std::vector<std::uint8_t> written;
        std::int64_t bufferLength;
    } cases[] = {{{1, 2}, 0}, {{1, 2, 3, 4, 5, 6, 7, 8}, -1}, {{}, 4}, {{0xFF}, 1}};
    for (const auto& c : cases) {
        buffer.fill(0xA5);
        SetVariantOutParam(buffer.data(), c.bufferLength, OdbcValue{ToWire(OdbcValueKind::Bytes), 0, c.written, {}});
        std::vector<std::uint8_t> expected(buffer.size(), 0xA5);
        // What lies behind the written bytes keeps the fill, so a terminator or padding would be
        // noticed.
        std::copy(c.written.begin(), c.written.end(), expected.begin());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), expected);
    }
    buffer.fill(0xA5);
    // Nine bytes are one more than the widest number has. They are refused although the stated
    // length of 10 would hold them, and nothing is copied.
    const OdbcValue tooWide{ToWire(OdbcValueKind::Bytes), 0, std::vector<std::uint8_t>(9, 1), {}};
    EXPECT_NE(MessageOf<std::logic_error>([&] { SetVariantOutParam(buffer.data(), 10, tooWide); })
                  .find("Precondition failed at "),
              std::string::npos);
    EXPECT_EQ(buffer[0], 0xA5);
}

TEST(SetVariantOutParamTest, RefusesUnknownKindsButNotForANullDestination) {
    // The destination is examined before the kind: an unknown kind fails for a real pointer but
    // passes unnoticed for a null one.
    int target = 0;
    EXPECT_EQ(MessageOf<std::logic_error>([&] { SetVariantOutParam(&target, 4, OdbcValue{7, 0, {}, {}}); }),
              "SetVariantOutParam: unexepcted value type: 7");
    EXPECT_NO_THROW(SetVariantOutParam(nullptr, 4, OdbcValue{7, 0, {}, {}}));
}

}  // namespace

// A fetched row's records, with the answers of their fields, as the server
// writes them read back whole; records the same as the row before's travel as
// a mark and are read back as that row's; and a reply cut anywhere inside them
// fails the read, never reads past its end.
TEST(RowDiagnosticsTest, ReadBackWholeAndRefusedWhenCut) {
    // Appears in the failure messages, so that a failing run can be repeated with the same random
    // rows.
    const unsigned seed = VxlTest::TestSeed();
    std::mt19937 random(seed);
    // Gives 0 to most - 1. The argument must be at least 1, since 0 would wrap around to the full
    // unsigned range; callers that pass a size rely on it not being empty.
    const auto below = [&](unsigned most) { return std::uniform_int_distribution<unsigned>(0, most - 1)(random); };
    // The answer of a field: numbers as bytes and texts of either width.
    const auto answerOfAField = [&] {
        DiagnosticFieldAnswer answer;
        answer.record = static_cast<std::int16_t>(below(3));
        // The subtraction is unsigned and wraps, and the conversion to 16 bits brings it back into
        // -32768 to 32767: a draw of 0 ends as -32768.
        answer.field = static_cast<std::int16_t>(below(65536) - 32768);
        answer.wide = static_cast<std::uint8_t>(below(2));
        answer.result = static_cast<std::int16_t>(below(200) - 100);
        // Integer and both texts are filled whatever the kind, because the value travels member by
        // member.
        answer.value.kind = static_cast<std::int32_t>(below(6));
        answer.value.integer = static_cast<std::int64_t>(random());
        answer.value.narrowText.resize(below(40));
        for (std::uint8_t& byte : answer.value.narrowText) {
            byte = static_cast<std::uint8_t>(below(256));
        }
        answer.value.wideText.resize(below(40));
        for (std::uint16_t& unit : answer.value.wideText) {
            unit = static_cast<std::uint16_t>(below(65536));
        }
        answer.length = static_cast<std::int16_t>(below(65536) - 32768);
        return answer;
    };
    // The records written before, and as the reader took them.
    RowDiagnostics sentBefore;
    SharedRowDiagnostics readBefore;
    for (int round = 0; round < 300; ++round) {
        RowDiagnostics records(below(4));
        for (RowDiagnostic& record : records) {
            // The last unit is left alone as the terminator. The draws reach from '0' to 'Z', 43
            // characters.
            for (std::size_t unit = 0; unit + 1 < SqlStateUnits; ++unit) {
                record.state[unit] = static_cast<std::uint16_t>('0' + below(43));
            }
            record.nativeError = static_cast<std::int32_t>(random());
            record.message.resize(below(300));
            for (std::uint16_t& unit : record.message) {
                unit = static_cast<std::uint16_t>(below(65536));
            }
            record.own.resize(below(6));
            std::generate(record.own.begin(), record.own.end(), answerOfAField);
            auto fields = std::make_shared<std::vector<DiagnosticFieldAnswer>>(below(20));
            std::generate(fields->begin(), fields->end(), answerOfAField);
            // About one record in eight has no list of answers at all.
            record.fields = below(8) != 0 ? FieldAnswers(fields) : nullptr;
        }
        // Now and then the row before's records again, or the same but for one
        // text or one own answer (the others still shared), or the same texts
        // with shared answers of their own (equal, not shared).
        const unsigned again = readBefore != nullptr && !sentBefore.empty() ? below(7) : 6;
        // Without an earlier record to repeat, 6 keeps the fresh random records. Otherwise 0
        // repeats the row unchanged, 1 to 3 change one record of it, and 4 to 6 are fresh again.
        if (again < 4) {
            // Copies the records but shares their lists of field answers, since fields is a shared
            // pointer.
            records = sentBefore;
        }
        if (again == 1) {
            // Appending makes the text longer, so it is sure to differ from the row before's.
            records[below(static_cast<unsigned>(records.size()))].message.push_back(0x41);
        }
        if (again == 3) {
            records[below(static_cast<unsigned>(records.size()))].own.push_back(answerOfAField());
        }
        if (again == 2) {
            RowDiagnostic& record = records[below(static_cast<unsigned>(records.size()))];
            // Makes a separate list with equal contents, or an empty one where there was none, so
            // that equal and shared can be told apart.
            record.fields = record.fields ? std::make_shared<const std::vector<DiagnosticFieldAnswer>>(*record.fields)
                                          : std::make_shared<const std::vector<DiagnosticFieldAnswer>>();
        }
        // In about a quarter of the rounds the row is sent as if none came before, and then
        // nothing may refer back.
        const bool afterRow = readBefore != nullptr && below(4) != 0;
        const RowDiagnostics* previous = afterRow ? &sentBefore : nullptr;
        // The size has to be reckoned against the same previous row that the writer gets. The 16
        // spare bytes must be left over exactly, which catches a size that is too small or too
        // large.
        Bytes wire(RowDiagnosticsSize(records, previous) + 16, 0xEE);
        BufferView writer(wire.data(), wire.size());
        WriteRowDiagnostics(writer, records, previous);
        ASSERT_EQ(writer.Remaining(), 16u) << "seed " << seed;
        wire.resize(wire.size() - 16);
        // A repeated row shrinks to a single byte. Equal answers in a separate list do not count
        // as repeated: the round with 2 has to be longer than the mark.
        EXPECT_EQ(wire.size() == 1, afterRow && (again == 0 || (records.empty() && sentBefore.empty())))
            << "seed " << seed;
        BufferView whole(wire.data(), wire.size());
        // The reader must be given a previous row exactly when the writer had one.
        const SharedRowDiagnostics read = ReadRowDiagnostics(whole, afterRow ? readBefore : nullptr);
        ASSERT_EQ(whole.Remaining(), 0u) << "seed " << seed;
        ASSERT_EQ(read->size(), records.size()) << "seed " << seed;
        for (std::size_t index = 0; index < records.size(); ++index) {
            const RowDiagnostic& got = (*read)[index];
            EXPECT_EQ(got.state, records[index].state) << "seed " << seed;
            EXPECT_EQ(got.nativeError, records[index].nativeError) << "seed " << seed;
            EXPECT_EQ(got.message, records[index].message) << "seed " << seed;
            EXPECT_EQ(got.own, records[index].own) << "seed " << seed;
            const std::vector<DiagnosticFieldAnswer> none;
            // A missing list and an empty one are treated as equal here.
            EXPECT_EQ(got.fields ? *got.fields : none, records[index].fields ? *records[index].fields : none)
                << "seed " << seed;
            // Answers the writer shared with the row before are the reader's of that row.
            if (afterRow && index < sentBefore.size() && records[index].fields != nullptr &&
                records[index].fields == sentBefore[index].fields) {
                // Compares the pointers and not the contents: the reader has to hand on the list
                // it already holds instead of building a new one.
                EXPECT_EQ(got.fields, (*readBefore)[index].fields) << "seed " << seed;
            }
        }
        // Smaller than the full size, so at least one byte is missing, and 0 tests an empty reply.
        const std::size_t cut = below(static_cast<unsigned>(wire.size()));
        BufferView shorter(wire.data(), cut);
        // Just the start of the message is checked, because the cut may fall into different
        // fields.
        EXPECT_EQ(MessageOf<std::logic_error>([&] { ReadRowDiagnostics(shorter, readBefore); }).rfind("Precondition", 0),
                  0u)
            << "seed " << seed << ", cut at " << cut << " of " << wire.size();
        // Replaced together and last, since the checks above still need the row before.
        sentBefore = records;
        readBefore = read;
    }
}

// Records said to be the row before's where no row came before, or of a kind
// the reader does not know, are refused, never taken for any records.
TEST(RowDiagnosticsTest, AMarkWithoutARowBeforeIsRefused) {
    // The first byte says how the records follow. The mark 1 refers to a row before, and none is
    // passed here.
    for (const std::uint8_t mark : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0xFF}}) {
        Bytes wire{mark, 0, 0};
        BufferView view(wire.data(), wire.size());
        EXPECT_NE(MessageOf<std::runtime_error>([&] { ReadRowDiagnostics(view, nullptr); }).find("Malformed reply"),
                  std::string::npos)
            << int{mark};
    }
    Bytes wire{2, 0, 0};
    BufferView view(wire.data(), wire.size());
    // Having a row before does not help an unknown kind: 2 is refused for itself, not for want of
    // something to refer to.
    EXPECT_NE(MessageOf<std::runtime_error>([&] { ReadRowDiagnostics(view, std::make_shared<const RowDiagnostics>(1)); })
                  .find("unknown kind"),
              std::string::npos);
}

// Only a row that says something carries records: SQL_SUCCESS, the end of the
// result and an unknown statement have none.
TEST(RowDiagnosticsTest, CarriedByEveryRowButSuccessAndNoData) {
    EXPECT_FALSE(RowCarriesDiagnostics(SQL_SUCCESS));
    EXPECT_FALSE(RowCarriesDiagnostics(SQL_NO_DATA));
    EXPECT_FALSE(RowCarriesDiagnostics(SQL_INVALID_HANDLE));
    EXPECT_TRUE(RowCarriesDiagnostics(SQL_SUCCESS_WITH_INFO));
    EXPECT_TRUE(RowCarriesDiagnostics(SQL_ERROR));
}
