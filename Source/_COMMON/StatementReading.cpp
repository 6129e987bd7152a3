// A text read as its caller cuts it into statements and as the database reads each of them.
#include "_COMMON/StatementReading.h"

#include <algorithm>

#include "_COMMON/DatabaseTypes.h"

namespace {

using Kind = SqlTextPlace::Kind;

// Carried-over places are used only when there is exactly one for each lexicon the caller reads
// with. On any other count, including none, every reading starts from a default place, so the
// result can be indexed in step with the lexicons.
std::vector<SqlTextPlace> EntryPlaces(const StatementReading& reading, std::size_t count) {
    return reading.places.size() == count ? reading.places : std::vector<SqlTextPlace>(count);
}

}  // namespace

// Lists where the text is cut, in two passes: first the cut texts of the split, then the
// separator, which counts only outside single quotes. The quote state after the last character is
// returned with the cuts, so the next text can begin with it.
SplitOutline OutlineSplit(const CString& text, const StatementSplit& split, bool quoteOpen) {
    SplitOutline outline;
    outline.quoteOpenAfter = quoteOpen;
    for (std::size_t index = 0; index < split.cuts.size(); ++index) {
        const CString& cut = split.cuts[index].first;
        // An empty cut text is skipped. The search goes on one character after each hit, so
        // overlapping hits are all listed: "aa" in "aaa" is found at 0 and 1. Quotes play no part
        // here.
        for (int at = cut.IsEmpty() ? -1 : text.Find(cut); at >= 0; at = text.Find(cut, at + 1)) {
            outline.cuts.push_back({at, cut.GetLength(), static_cast<int>(index)});
        }
    }
    const int separatorLength = split.separator.GetLength();
    bool open = quoteOpen;
    for (int j = 0; j < text.GetLength(); ++j) {
        const char c = text.GetAt(j);
        if (split.quoteEndsWithLine && c == '\n') {
            open = false;
        } else if (c == '\'') {
            // A doubled quote toggles twice and so leaves the state as it was, which keeps 'it''s'
            // one quoted text.
            open = !open;
        }
        if (separatorLength > 0 && !open && text.Mid(j, separatorLength) == split.separator) {
            outline.cuts.push_back({j, separatorLength});
            // Stops on the separator's last character, since the loop's own step moves past it. A
            // two-character separator at 5 sets j to 6, and reading goes on at 7.
            j += separatorLength - 1;
        }
    }
    outline.quoteOpenAfter = open;
    // The two passes append out of text order. PlacesAtEach and ReadText walk the cuts from front
    // to back and need them sorted by position.
    std::stable_sort(outline.cuts.begin(), outline.cuts.end(), [](const StatementCut& a, const StatementCut& b) {
        return a.position < b.position || (a.position == b.position && a.cut < b.cut);
    });
    return outline;
}

// Gives the place of one point under each lexicon of the database type, reading only from the last
// separator that ends at or before it. A one-character separator at 4 resets the places for point
// 5, but not for point 4.
std::vector<SqlTextPlace> PlacesAt(const CString& text, int at, int dbType, const StatementReading& reading) {
    const std::vector<SqlLexicon> lexicons = LexiconsOf(dbType);
    std::vector<SqlTextPlace> places = EntryPlaces(reading, lexicons.size());
    const SplitOutline outline = OutlineSplit(text, reading.split, reading.textQuoteOpen);
    // A statement cut before the point starts afresh, outside quotes.
    int start = 0;
    for (const StatementCut& cut : outline.cuts) {
        if (cut.cut == StatementCut::kSeparator && cut.position + cut.length <= at) {
            start = cut.position + cut.length;
            places.assign(lexicons.size(), SqlTextPlace{});
        }
    }
    for (std::size_t index = 0; index < lexicons.size(); ++index) {
        places[index] = PlaceAfter(text, start, at, lexicons[index], places[index]);
    }
    return places;
}

// Does the work of PlacesAt for many points in one pass. The points must be in ascending order,
// because neither the cut index nor the read position goes back.
std::vector<std::vector<SqlTextPlace>> PlacesAtEach(const CString& text, const std::vector<int>& points, int dbType,
                                                    const StatementReading& reading) {
    const std::vector<SqlLexicon> lexicons = LexiconsOf(dbType);
    std::vector<std::vector<SqlTextPlace>> each;
    std::vector<SqlTextPlace> places = EntryPlaces(reading, lexicons.size());
    const SplitOutline outline = OutlineSplit(text, reading.split, reading.textQuoteOpen);
    // A statement cut before a point starts afresh, outside quotes.
    std::size_t cut = 0;
    int read = 0;
    for (const int at : points) {
        for (; cut < outline.cuts.size() && outline.cuts[cut].position + outline.cuts[cut].length <= at; ++cut) {
            if (outline.cuts[cut].cut == StatementCut::kSeparator) {
                read = outline.cuts[cut].position + outline.cuts[cut].length;
                places.assign(lexicons.size(), SqlTextPlace{});
            }
        }
        // When the point was already reached, as with a repeated point, nothing is read and the
        // same places are given again.
        for (std::size_t index = 0; index < lexicons.size() && read < at; ++index) {
            places[index] = PlaceAfter(text, read, at, lexicons[index], places[index]);
        }
        read = std::max(read, at);
        each.push_back(places);
    }
    return each;
}

// Reads each statement up to its separator and notes the places there, one entry per separator.
// The outline must be of this same text. What is left in places is the state at the end of the
// text.
TextReading ReadText(const CString& text, int dbType, const StatementReading& reading, const SplitOutline& outline) {
    const std::vector<SqlLexicon> lexicons = LexiconsOf(dbType);
    TextReading read;
    read.places = EntryPlaces(reading, lexicons.size());
    const auto readUpTo = [&](int start, int end) {
        for (std::size_t index = 0; index < lexicons.size(); ++index) {
            read.places[index] = PlaceAfter(text, start, end, lexicons[index], read.places[index]);
        }
    };
    int start = 0;
    for (const StatementCut& cut : outline.cuts) {
        if (cut.cut != StatementCut::kSeparator) {
            continue;
        }
        readUpTo(start, cut.position);
        read.statementEnds.push_back(read.places);
        read.places.assign(lexicons.size(), SqlTextPlace{});
        start = cut.position + cut.length;
    }
    readUpTo(start, text.GetLength());
    // Only the last text closes its final statement. With ";" as separator, "a;b" gives two ends
    // if it is the last text and otherwise one, as "b" may go on.
    if (reading.lastText) {
        read.statementEnds.push_back(read.places);
    }
    return read;
}

// Returns a message for the first statement that all readings see end inside something, or an
// empty text if there is none.
CString MisreadIn(const TextReading& read, const SplitOutline& outline, const StatementReading& reading, int dbType) {
    const std::size_t separatorCuts = static_cast<std::size_t>(std::count_if(
        outline.cuts.begin(), outline.cuts.end(), [](const StatementCut& cut) { return cut.cut == StatementCut::kSeparator; }));
    // A statement that one reading sees end inside quotes may be read by the others,
    // and the values in it were held to all of them; one that none sees end outside
    // has been misread.
    const auto endsOutside = [](const SqlTextPlace& place) {
        return place.kind == Kind::Outside || place.kind == Kind::LineComment;
    };
    for (std::size_t end = 0; end < read.statementEnds.size(); ++end) {
        const std::vector<SqlTextPlace>& places = read.statementEnds[end];
        if (places.empty() || std::any_of(places.begin(), places.end(), endsOutside)) {
            continue;
        }
        // Ends stand in the order of the separators, so an index below their count is a cut
        // statement and the one after them is the last. With two separators, ends 0 and 1 were
        // cut.
        const CString statement =
            end < separatorCuts ? "a statement cut at " + reading.split.separator : CString("the last statement");
        return statement + " ends inside " + PlaceName(places.front()) + " as " + DatabaseTypeName(dbType) +
               " reads it";
    }
    return "";
}
