// ProcedureBlock: the SQL block's lines read once, as the server reads them, into the statements the run sends.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierAround.h"
#include "_COMMON/IdentifierRules.h"

class BlockReader;

// A statement as the run sends it. Only the reading of the block makes one, and it
// makes none before the names in it were judged on this very text: what the server
// receives is what was judged, byte for byte.
class SentStatement {
public:
    const CString& Text() const { return text_; }
    // The lower-cased word the row-count line names ("select").
    const CString& Verb() const { return verb_; }

private:
    friend class BlockReader;
    SentStatement(CString text, CString verb) : text_(std::move(text)), verb_(std::move(verb)) {}

    CString text_;
    CString verb_;
};

// A line of the block as its variables leave it, with the names put into it (their
// positions in the line).
struct SubstitutedLine {
    CString text;
    std::vector<NameInStatement> names;
};

// A line the run writes to the output file, and the statements it completes, run in
// order once it is written.
struct BlockLine {
    CString text;
    std::vector<SentStatement> statements;
};

// The block as the run goes through it: its lines in order, and what is left after the
// last separator, run last (a failure of it is reported, yet the run counts as processed).
struct ProcedureBlock {
    std::vector<BlockLine> lines;
    std::optional<SentStatement> last;
};

// Reads lines as the server reads them (the first reading of rules' type, LexiconsOf):
// a line that begins outside quotes, comments and bodies loses its leading white space,
// and is dropped when it is blank or a "--" comment; the block is cut at separator where
// it stands outside them; the last line completes a statement unless a separator stands
// in it. Each statement is judged as it will be sent (WhyNotOneIdentifierEach). Nothing,
// with why set to "<what> holds ...; it is never put into a statement.", when a name is
// refused or a value would change where the block is cut or which lines it sends.
std::optional<ProcedureBlock> ReadProcedureBlock(const std::vector<SubstitutedLine>& lines, const CString& separator,
                                                 const NameRules& rules, CString& why);
