// BufferView: the bounded cursor through which every message of the ODBC bridge is written and read.
#pragma once

#include "OdbcBridgeCommonLib/CheckedCast.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Orlevant {

// Both ends of the bridge store integers in this order; the wire is little-endian.
static_assert(std::endian::native == std::endian::little);

// A write needed more bytes than the view had left.
class BufferViewOverflowException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An i32 that may be absent: one marker byte, then the value when present.
struct OptionalInt32 {
    std::int32_t value = 0;
    bool present = false;
};

// Sources of strings on the wire, as (first, past-last) ranges.
struct ByteRange {
    const std::uint8_t* first = nullptr;
    const std::uint8_t* last = nullptr;
};
struct Utf16Range {
    const std::uint16_t* first = nullptr;
    const std::uint16_t* last = nullptr;
};

template <class T>
concept WireScalar = std::same_as<T, std::int8_t> || std::same_as<T, std::uint8_t> ||
                     std::same_as<T, std::int16_t> || std::same_as<T, std::uint16_t> ||
                     std::same_as<T, std::int32_t> || std::same_as<T, std::uint32_t> ||
                     std::same_as<T, std::int64_t> || std::same_as<T, std::uint64_t>;

// A record names its wire fields, in wire order, through a static WireFields(self).
template <class T>
concept WireRecord = requires(T& record) { T::WireFields(record); };

template <class T>
struct IsFixedArray : std::false_type {};
template <class E, std::size_t N>
struct IsFixedArray<std::array<E, N>> : std::true_type {};

class BufferView {
public:
    BufferView() = default;
    BufferView(std::uint8_t* begin, std::uint64_t size) noexcept
        : begin_(begin), cursor_(begin), remaining_(size) {}
    BufferView(BufferView&& other) noexcept;
    BufferView& operator=(BufferView&& other) noexcept;
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;
    ~BufferView() = default;

    std::uint64_t Remaining() const noexcept { return remaining_; }

    // Throws BufferViewOverflowException when fewer than count bytes remain; the
    // view is then unchanged. Returns the new remaining. Inline: every scalar of
    // every row a server writes passes here.
    std::uint64_t WriteBytes(const void* source, std::uint64_t count) {
        if (remaining_ < count) {
            ThrowOverflow(count, remaining_);
        }
        if (count > 0) {
            std::memcpy(cursor_, source, static_cast<std::size_t>(count));
            cursor_ += count;
            remaining_ -= count;
        }
        return remaining_;
    }
    // Reads fail the precondition (std::logic_error) when too few bytes remain;
    // the view is then unchanged.
    void ReadBytes(void* destination, std::uint64_t count);
    std::pair<const std::uint8_t*, const std::uint8_t*> ReadSpan(std::uint64_t count);
    std::vector<std::uint8_t> ReadRemaining();
    // Makes the pages of the next count bytes (at most the remaining ones) present
    // for writing at once; never fails (see Platform::Ipc::PreparePagesForWriting).
    void PrepareToWrite(std::uint64_t count) noexcept;
    // Ends the view count bytes after the cursor; a count above the remaining
    // bytes fails its own precondition.
    void Limit(std::uint64_t count);
    // A view over the block that a u32 length at data introduces.
    static BufferView OpenLengthPrefixed(std::uint8_t* data, std::uint64_t size);

    template <WireScalar T>
    void Write(T value) {
        WriteBytes(&value, sizeof(T));
    }
    // Writes the scalars one after another as Write would, with one check of
    // the room for all of them, and returns true; false, writing nothing, when
    // the room is short.
    template <WireScalar... T>
    bool TryWriteAll(T... values) noexcept {
        constexpr std::uint64_t size = (std::uint64_t{sizeof(T)} + ...);
        if (remaining_ < size) {
            return false;
        }
        std::uint8_t* at = cursor_;
        ((std::memcpy(at, &values, sizeof(T)), at += sizeof(T)), ...);
        cursor_ = at;
        remaining_ -= size;
        return true;
    }
    void Write(const OptionalInt32& value);
    void Write(ByteRange bytes);
    void Write(Utf16Range units);
    void Write(const std::vector<std::uint8_t>& bytes) {
        Write(ByteRange{bytes.data(), bytes.data() + bytes.size()});
    }
    void Write(const std::string& bytes) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        Write(ByteRange{data, data + bytes.size()});
    }
    void Write(const std::vector<std::uint16_t>& units) {
        Write(Utf16Range{units.data(), units.data() + units.size()});
    }
    // Fixed arrays (SQLSTATEs) travel as their elements, with no count.
    template <class E, std::size_t N>
        requires(WireScalar<E> || std::same_as<E, char>)
    void Write(const std::array<E, N>& elements) {
        WriteBytes(elements.data(), sizeof(elements));
    }
    template <WireRecord R>
    void Write(const R& record) {
        std::apply([&](const auto&... field) { (Write(field), ...); }, R::WireFields(record));
    }
    // An argument list: each argument in its own encoding, in order.
    template <class... Args>
    void WriteAll(const Args&... arguments) {
        (Write(arguments), ...);
    }

    template <class T>
    T Read() {
        if constexpr (WireScalar<T>) {
            T value;
            ReadBytes(&value, sizeof(T));
            return value;
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
            const std::uint32_t count = Read<std::uint32_t>();
            const auto [first, last] = ReadSpan(count);
            return std::vector<std::uint8_t>(first, last);
        } else if constexpr (std::is_same_v<T, std::string>) {
            const std::uint32_t count = Read<std::uint32_t>();
            const auto [first, last] = ReadSpan(count);
            return std::string(first, last);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint16_t>>) {
            const std::uint32_t count = Read<std::uint32_t>();
            std::vector<std::uint16_t> units;
            if (count > 0) {
                RequireReadable(std::uint64_t{count} * 2);
                units.resize(count);
                ReadBytes(units.data(), std::uint64_t{count} * 2);
            }
            return units;
        } else if constexpr (IsFixedArray<T>::value) {
            // Narrow SQLSTATE characters travel as fixed arrays of char.
            static_assert(WireScalar<typename T::value_type> || std::same_as<typename T::value_type, char>);
            T elements;
            ReadBytes(elements.data(), sizeof(T));
            return elements;
        } else {
            static_assert(WireRecord<T>);
            T record{};
            std::apply([&](auto&... field) { ((field = Read<std::remove_cvref_t<decltype(field)>>()), ...); },
                       T::WireFields(record));
            return record;
        }
    }

protected:
    // Fails the precondition of every read that finds fewer than count bytes.
    void RequireReadable(std::uint64_t count) const;
    [[noreturn]] static void ThrowOverflow(std::uint64_t wanted, std::uint64_t room);

    std::uint8_t* begin_ = nullptr;
    std::uint8_t* cursor_ = nullptr;
    std::uint64_t remaining_ = 0;
};

// A block that begins with its own u32 length: the length is reserved when the
// writer begins and filled in, whatever was written, when it ends.
class LengthPrefixedWriter : public BufferView {
public:
    // Throws BufferViewOverflowException when fewer than 4 bytes are given.
    LengthPrefixedWriter(std::uint8_t* data, std::uint64_t size);
    ~LengthPrefixedWriter();
    LengthPrefixedWriter(LengthPrefixedWriter&&) = delete;
    LengthPrefixedWriter& operator=(LengthPrefixedWriter&&) = delete;

private:
    std::uint8_t* payloadStart_ = nullptr;
};

}  // namespace Orlevant
