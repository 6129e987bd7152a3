// NarrowArgument: a wide text argument converted for the driver manager's narrow
// entry point.
#pragma once

#include <sql.h>

#include <cstdint>
#include <string>

namespace Orlevant {

// A null text stays null with its length as given; any other text goes as UTF-8 with
// its length in bytes. A text that is no valid UTF-16, has a negative length other
// than SQL_NTS, or grows beyond maxBytes is not converted: the caller then hands the
// wide call over as it stands, for the driver manager to judge.
class NarrowArgument {
public:
    NarrowArgument(const SQLWCHAR* text, std::int64_t length, std::int64_t maxBytes);

    bool Converted() const { return converted_; }
    SQLCHAR* Pointer() { return isNull_ ? nullptr : reinterpret_cast<SQLCHAR*>(bytes_.data()); }
    std::int64_t Length() const { return isNull_ ? nullLength_ : static_cast<std::int64_t>(bytes_.size()); }

private:
    bool isNull_;
    std::int64_t nullLength_;
    bool converted_ = true;
    std::string bytes_;
};

}  // namespace Orlevant
