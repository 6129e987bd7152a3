// The answers of SQLGetDiagField as the server gives them: to the caller's call,
// and kept with a fetched row for the calls that come after the driver moved on.
#pragma once

#include "ServerValueAnswers.h"

#include "OdbcShmServer/KeptFieldAnswers.h"

#include <vector>

namespace Orlevant {

class IVxOdbcBackEnd;

// The field of a diagnostic record or header in the form Unit gives (SQLCHAR
// narrow, SQLWCHAR wide), its text cut for a buffer of bufferLength bytes. A
// record's message text that the field call loses (unixODBC's SQLGetDiagFieldW
// of psqlODBC's records writes nothing and tells a length) is the record's
// message as SQLGetDiagRec gives it, its length told as the field call tells
// lengths. Throws only what the back end throws.
// A caller that asks the field again and again gives what it learnt (AskHints).
template <class Unit>
ValueAnswer<SQLSMALLINT> AskDiagnosticField(IVxOdbcBackEnd& backEnd, SQLSMALLINT handleType, VxOdbcHandle handle,
                                            SQLSMALLINT record, SQLSMALLINT field, std::int64_t bufferLength,
                                            const AskHints& hints = {});

// A fetched row's texts are asked first in room for most: a driver's SQLSTATE
// and message, the origins and names. Each is asked again whole where cut.
inline constexpr std::int64_t FetchedTextUnits = 256;

// What a fetched row's record answers to SQLGetDiagField, asked of the
// driver before anything else is: every field of the record (read as given)
// in both forms, and for the first record every header field too, each text
// whole, set as the record's own answers and those it shares (RowDiagnostic);
// what kept holds of them is not asked again, and kept learns the rest. A
// record with the SQLSTATE and message of the last of its number shares that
// one's shared answers.
void FetchedRecordFields(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLSMALLINT record, RowDiagnostic& read,
                         KeptFieldAnswers& kept);

}  // namespace Orlevant
