// DefaultCTypes: the C type a driver writes into a buffer bound as SQL_C_DEFAULT.
#pragma once

#include "OdbcShmServer/KnownDriver.h"

#include <cstdint>

namespace Orlevant {

// The C type a driver writes into a bound buffer, known before it writes: the
// binding's own, or for SQL_C_DEFAULT the one the driver chooses
// (DefaultCTypes). Only those two make one, so that a value's extent is never
// told from anything but this and the driver's answers.
class WrittenCType {
public:
    // A buffer bound with a C type of its own, which the driver writes as it
    // is; std::logic_error for SQL_C_DEFAULT, which the driver resolves.
    static WrittenCType Bound(std::int16_t cType);

    std::int16_t Value() const noexcept { return value_; }

private:
    friend class DefaultCTypes;
    explicit WrittenCType(std::int16_t cType) noexcept : value_(cType) {}

    std::int16_t value_;
};

// What a driver makes of SQL_C_DEFAULT: ODBC's default C type of the SQL type
// it describes the column with (or was given for the parameter), but where a
// test has shown a known driver choose otherwise.
class DefaultCTypes {
public:
    DefaultCTypes() = default;
    explicit DefaultCTypes(KnownDriver driver) : driver_(driver) {}

    // The C type the driver writes for a column or parameter of that SQL type
    // (0 when the driver does not tell it: text, as ODBC's table has it).
    WrittenCType For(std::int16_t sqlType) const;
    // Whether the driver chooses a column's C type as the column is bound, from
    // the result open then, and keeps it for later results (the SQLite
    // driver); otherwise it chooses at each fetch, from the result fetched.
    bool ChosenAtBind() const noexcept { return driver_ == KnownDriver::Sqlite; }

private:
    KnownDriver driver_ = KnownDriver::Unknown;
};

}  // namespace Orlevant
