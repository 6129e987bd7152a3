// The SQL block read once, as the server reads it, into the statements the run sends.
#include "Executor/ProcedureBlock.h"

#include "_COMMON/NamePlacement.h"

namespace {

using Kind = SqlTextPlace::Kind;

bool IsBlankOrCommentLine(const CString& line) {
    CString trimmed = line;
    trimmed.TrimLeft();
    return trimmed.IsEmpty() || trimmed.Left(2) == "--";
}

CString NeverPut(const NameInStatement& name, const CString& why) {
    return name.what + " holds " + why + "; it is never put into a statement.";
}

}  // namespace

// Reads the block's lines in two passes: the first finds where each line begins, so
// that the last line sent is known before the second cuts the statements.
class BlockReader {
public:
    BlockReader(const CString& separator, const NameRules& rules)
        : separator_(separator), rules_(rules), lexicon_(LexiconsOf(rules.dbType).front()) {}

    std::optional<ProcedureBlock> Read(const std::vector<SubstitutedLine>& lines, CString& why) {
        if (!FindLineStarts(lines, why)) {
            return std::nullopt;
        }
        for (std::size_t index = 0; index < lines.size(); ++index) {
            if (starts_[index].sent && !ReadLine(lines[index], index, why)) {
                return std::nullopt;
            }
        }
        CString rest = statement_;
        rest.TrimLeft();
        const int shift = statement_.GetLength() - rest.GetLength();
        rest.TrimRight();
        if (rest.IsEmpty()) {
            return std::move(block_);
        }
        for (NameInStatement& name : names_) {
            name.begin -= shift;
            name.end -= shift;
        }
        statement_ = rest;
        std::optional<SentStatement> last = Judged(why);
        if (!last) {
            return std::nullopt;
        }
        block_.last = std::move(last);
        return std::move(block_);
    }

private:
    // Where a line begins: whether it is sent, and how much leading white space the
    // cleaning takes from it.
    struct LineStart {
        bool sent = false;
        int trimmed = 0;
        SqlTextPlace place;
    };

    // A line inside a literal, a quoted name, a body or a comment is sent as it
    // stands: dropping it or its white space would change the text it is part of.
    bool FindLineStarts(const std::vector<SubstitutedLine>& lines, CString& why) {
        SqlTextPlace place;
        for (const SubstitutedLine& line : lines) {
            LineStart start;
            start.place = place;
            const bool outside = place.kind == Kind::Outside;
            start.sent = !(outside && IsBlankOrCommentLine(line.text));
            if (!start.sent) {
                // a value that left the line blank or a comment would drop code with it
                if (!line.names.empty() && !IsBlankOrCommentLine(AsWritten(line))) {
                    why = NeverPut(line.names.front(), "text that would change which lines of the block are sent");
                    return false;
                }
            } else {
                CString text = line.text;
                if (outside) {
                    text.TrimLeft();
                    start.trimmed = line.text.GetLength() - text.GetLength();
                }
                place = PlaceAtEnd(text, place);
                lastSent_ = starts_.size();
            }
            starts_.push_back(start);
        }
        return true;
    }

    // The line with each name's token in place of its value.
    static CString AsWritten(const SubstitutedLine& line) {
        CString written;
        int at = 0;
        for (const NameInStatement& name : line.names) {
            written += line.text.Mid(at, name.begin - at) + name.token;
            at = name.end;
        }
        return written + line.text.Mid(at);
    }

    bool ReadLine(const SubstitutedLine& source, std::size_t index, CString& why) {
        const LineStart& start = starts_[index];
        BlockLine line;
        line.text = source.text.Mid(start.trimmed);
        std::vector<NameInStatement> names = source.names;
        for (NameInStatement& name : names) {
            name.begin = std::max(0, name.begin - start.trimmed);
            name.end = std::max(name.begin, name.end - start.trimmed);
            if (!separator_.IsEmpty() && name.value.Find(separator_) >= 0) {
                why = NeverPut(name, "a statement separator (" + separator_ + ")");
                return false;
            }
        }
        const std::vector<int> cuts = CutsIn(line.text, start.place);
        const int commentStart = LineCommentStart(line.text, start.place);
        int from = 0;
        for (const int cut : cuts) {
            for (const NameInStatement& name : names) {
                if (name.begin < cut + separator_.GetLength() && cut < name.end) {
                    why = NeverPut(name, "text that makes a statement separator (" + separator_ +
                                             ") with the text beside " + name.token);
                    return false;
                }
            }
            TakeVerb(line.text, from, cut + 1);
            Append(line.text, from, cut, names);
            std::optional<SentStatement> made = Judged(why);
            if (!made) {
                return false;
            }
            line.statements.push_back(std::move(*made));
            from = cut + separator_.GetLength();
        }
        TakeVerb(line.text, from, commentStart);
        Append(line.text, from, line.text.GetLength(), names);
        // The block's last line completes its statement, unless a separator stood in it:
        // then what follows the separator runs after the loop.
        if (index == lastSent_ && cuts.empty() && commentStart > 0) {
            std::optional<SentStatement> made = Judged(why);
            if (!made) {
                return false;
            }
            line.statements.push_back(std::move(*made));
        }
        block_.lines.push_back(std::move(line));
        return true;
    }

    // Where a line that begins at place ends, each statement cut in it read afresh.
    SqlTextPlace PlaceAtEnd(const CString& text, const SqlTextPlace& place) const {
        const std::vector<int> cuts = CutsIn(text, place);
        if (cuts.empty()) {
            return PlaceAfter(text, 0, text.GetLength(), lexicon_, place);
        }
        return PlaceAfter(text, cuts.back() + separator_.GetLength(), text.GetLength(), lexicon_, {});
    }

    // The positions of the separators that stand outside quotes, comments and bodies.
    std::vector<int> CutsIn(const CString& text, SqlTextPlace place) const {
        std::vector<int> cuts;
        if (separator_.IsEmpty()) {
            return cuts;
        }
        int read = 0;
        for (int at = text.Find(separator_); at >= 0; at = text.Find(separator_, at + 1)) {
            place = PlaceAfter(text, read, at, lexicon_, std::move(place));
            read = at;
            if (place.kind == Kind::Outside) {
                cuts.push_back(at);
                // the next statement starts afresh after the separator
                read = at + separator_.GetLength();
                place = {};
                at = read - 1;
            }
        }
        return cuts;
    }

    // Where a "--" comment that the line ends with begins; the line's length when none does.
    int LineCommentStart(const CString& text, SqlTextPlace place) const {
        int read = 0;
        for (int at = text.Find("--"); at >= 0; at = text.Find("--", at + 1)) {
            place = PlaceAfter(text, read, at, lexicon_, std::move(place));
            read = at;
            if (place.kind == Kind::Outside) {
                return at;
            }
        }
        return text.GetLength();
    }

    // The verb of a statement: the line up to the first blank met since the statement
    // began, lower-cased.
    void TakeVerb(const CString& text, int from, int end) {
        if (wordTaken_) {
            return;
        }
        for (int at = from; at < end && at < text.GetLength(); ++at) {
            if (text.GetAt(at) == ' ') {
                verb_ = text.Left(at);
                verb_.MakeLower();
                wordTaken_ = true;
                return;
            }
        }
    }

    void Append(const CString& text, int from, int end, const std::vector<NameInStatement>& names) {
        const int shift = statement_.GetLength() - from;
        for (const NameInStatement& name : names) {
            if (name.begin >= from && name.end <= end) {
                NameInStatement moved = name;
                moved.begin += shift;
                moved.end += shift;
                names_.push_back(moved);
            }
        }
        statement_ += text.Mid(from, end - from);
    }

    // The statement collected so far, judged as it is sent; the next one starts empty.
    std::optional<SentStatement> Judged(CString& why) {
        const std::optional<NameRefusal> refusal = WhyNotOneIdentifierEach(statement_, names_, rules_);
        if (refusal) {
            why = NeverPut(names_[refusal->name], refusal->why);
            return std::nullopt;
        }
        SentStatement made(statement_, verb_);
        statement_.Empty();
        names_.clear();
        verb_.Empty();
        wordTaken_ = false;
        return made;
    }

    const CString separator_;
    const NameRules& rules_;
    const SqlLexicon lexicon_;
    std::vector<LineStart> starts_;
    std::size_t lastSent_ = 0;
    ProcedureBlock block_;
    CString statement_;
    std::vector<NameInStatement> names_;
    CString verb_;
    bool wordTaken_ = false;
};

std::optional<ProcedureBlock> ReadProcedureBlock(const std::vector<SubstitutedLine>& lines, const CString& separator,
                                                 const NameRules& rules, CString& why) {
    return BlockReader(separator, rules).Read(lines, why);
}
