// ScriptLanguageRows: the script languages of the repository read over a row source.
#pragma once

#include <sqltypes.h>

#include <memory>
#include <vector>

#include "TemplateEngine/ScriptLanguages.h"

namespace Orlevant {

// The bound columns of one vx_script_language row: the key, and the name as
// UTF-16 text with its byte length as the driver reports it.
struct ScriptLanguageRow {
    SQLINTEGER key = 0;
    SQLLEN keyIndicator = 0;
    // Empty when no buffer was bound.
    std::vector<SQLWCHAR> nameBuffer;
    SQLLEN nameIndicator = 0;
    // A name longer than the buffer is taken cut instead of refused.
    bool nameMayBeCut = false;
};

// An open result: positioned on a row until it is at its end. Its operations throw
// std::runtime_error when the rows cannot be read.
class ScriptLanguageCursor {
public:
    virtual ~ScriptLanguageCursor() = default;
    virtual bool AtEnd() const = 0;
    virtual const ScriptLanguageRow& CurrentRow() const = 0;
    virtual void Next() = 0;
};

// Where the user-defined languages come from (the repository, or a test's rows).
class ScriptLanguageRowSource {
public:
    virtual ~ScriptLanguageRowSource() = default;
    // Throws std::runtime_error when the rows cannot be read.
    virtual std::shared_ptr<ScriptLanguageCursor> OpenCursor() = 0;
};

// The eleven built-in languages plus a user-defined language per row of source.
// A malformed row throws std::logic_error ("Data is not valid", "Can't access null
// object", "Cannot get item count if no buffer is allocated"); a name that is no
// valid UTF-16 std::range_error "bad conversion"; a failure of source passes on as
// its std::runtime_error, so an incomplete list is never taken for the whole.
ScriptLanguageSet GetAllScriptLanguages(ScriptLanguageRowSource& source);

}  // namespace Orlevant
