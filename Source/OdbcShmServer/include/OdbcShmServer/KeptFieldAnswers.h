// KeptFieldAnswers: the diagnostic field answers a statement's fetched rows share, each asked of the driver once.
#pragma once

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <array>
#include <compare>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace Orlevant {

// What the answers of a statement's fetched rows' records share, so that each
// is asked of the driver once: the fields that do not change within a
// connection (its name and its server's), those that follow from a record's
// SQLSTATE (its class and subclass origins), from its SQLSTATE and message as
// the record reads (the SQLSTATE and message fields) or from the statement's
// result (its dynamic function), and how many bytes the driver writes of each
// number.
class KeptFieldAnswers {
public:
    // The result is closed or replaced: its own answers go, and those of its
    // records' messages.
    void ForgetResult();

    // The answer of the field of a record (0: the header) in the form Unit
    // gives, the record read as given: kept, or asked of the driver.
    template <class Unit>
    DiagnosticFieldAnswer Answer(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record,
                                 SQLSMALLINT field, const RowDiagnostic& read);

    // The answers that the last record of this number shares, where it has the
    // same SQLSTATE and message as read; none else.
    FieldAnswers SameAsLast(SQLSMALLINT record, const RowDiagnostic& read) const;
    // Keeps answers as those the last record of this number shares, and gives
    // them back.
    FieldAnswers KeepLast(SQLSMALLINT record, const RowDiagnostic& read, FieldAnswers answers);

private:
    struct LastRecord {
        std::array<std::uint16_t, SqlStateUnits> state{};
        std::vector<std::uint16_t> message;
        FieldAnswers answers;
    };
    struct Key {
        SQLSMALLINT field = 0;
        bool wide = false;
        std::array<std::uint16_t, SqlStateUnits> state{};
        std::vector<std::uint16_t> message;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, DiagnosticFieldAnswer> answers_;
    std::map<std::pair<SQLSMALLINT, bool>, std::size_t> widths_;
    static constexpr std::size_t MostRecordReadAnswers = 64;
    std::size_t recordReadAnswers_ = 0;
    std::map<SQLSMALLINT, LastRecord> last_;
};

}  // namespace Orlevant
