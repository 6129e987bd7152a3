// TargetStatement: one pooled target statement, from taking its slot to giving it back.
#pragma once

#include <sql.h>

#include <vector>

#include "OdbcSlotPool/ResultColumns.h"
#include "OdbcSlotPool/TextParameters.h"
#include "Platform/Mfc/CString.h"

namespace Orlevant::TargetAccess {

class TargetConnectionServices;

// The flags of the central target check (TargetConnectionServices::ReportOdbcError)
// for one call.
struct TargetCheck {
    bool appendDriverText = true;
    bool infoIsSuccess = true;
    bool freeOnError = true;
    bool ignoreNative100 = true;
    bool report = true;
};

// Takes a pooled target connection with a fresh statement on construction and
// gives the slot back on destruction unless the central check already did (a
// reported failure frees the statement; a broken link drops the connection).
// Every failure goes through the central check, so the caption, the text and the
// "E" audit row are in place when a method answers a failure. Move-only: the slot
// goes with the holder.
class TargetStatement {
public:
    // connectKey 0 or less: the data warehouse.
    TargetStatement(TargetConnectionServices& services, int connectKey);
    ~TargetStatement();
    TargetStatement(TargetStatement&& other) noexcept;
    TargetStatement& operator=(TargetStatement&& other) noexcept;
    TargetStatement(const TargetStatement&) = delete;
    TargetStatement& operator=(const TargetStatement&) = delete;

    // False when no connection could be had (the view has been told why), and once
    // the slot has been given back.
    bool Acquired() const { return acquired_; }
    int Slot() const { return slot_; }
    SQLHENV Environment() const { return environment_; }
    SQLHDBC Connection() const { return connection_; }
    SQLHSTMT Handle() const { return statement_; }

    // Checks rc through the central check with caption and text; true when a
    // failure was reported. A check that freed the slot leaves nothing to give back.
    bool Failed(SQLRETURN rc, const CString& caption, const CString& text, const TargetCheck& check = {});
    void Bind(int column, TextColumn& target) { target.BindTo(statement_, column); }
    void Bind(int column, IntColumn& target) { target.BindTo(statement_, column); }
    // Makes values the input parameters 1, 2, ... of the executions that follow, in
    // place of any bound before (none for an empty list), each declared as sqlType.
    // They go to the driver as data, never as statement text.
    void BindParameters(const std::vector<CString>& values, SQLSMALLINT sqlType);
    // Gives the slot back now, before the holder's scope ends; a second call does nothing.
    void Release();

private:
    // Forgets a slot the pool no longer counts as this holder's.
    void ForgetReleasedSlot();

    TargetConnectionServices* services_;
    bool acquired_ = false;
    int slot_ = 0;
    SQLHENV environment_ = nullptr;
    SQLHDBC connection_ = nullptr;
    SQLHSTMT statement_ = nullptr;
    TextParameters parameters_;
};

}  // namespace Orlevant::TargetAccess
