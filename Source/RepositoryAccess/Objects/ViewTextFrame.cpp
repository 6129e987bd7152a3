// The frame of a view's generation spec and where clause columns, shared by their writer and readers.
#include "ViewTextFrame.h"

#include <string>
#include <string_view>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// The marker without its last "~;": the text a run of "~" and a ";" follow.
std::string_view MarkerStem(ViewText which) {
    const std::string_view marker = ViewTextMarker(which);
    return marker.substr(0, marker.size() - 2);
}

// Each stem followed by a run of at least minimumRun "~" and a ";" gets its run
// changed by change: +1 marks the markers of a text, -1 takes that mark away.
// Marking is one-to-one, and a marked text holds no marker: its runs are two "~"
// or longer.
CString ChangeTildeRuns(const CString& text, ViewText which, int minimumRun, int change) {
    const std::string_view stem = MarkerStem(which);
    const std::string_view source(text.GetString(), static_cast<size_t>(text.GetLength()));
    std::string result;
    result.reserve(source.size());
    size_t at = 0;
    while (at < source.size()) {
        if (source.compare(at, stem.size(), stem) != 0) {
            result += source[at++];
            continue;
        }
        size_t end = at + stem.size();
        while (end < source.size() && source[end] == '~') {
            ++end;
        }
        const int run = static_cast<int>(end - at - stem.size());
        if (run < minimumRun || end == source.size() || source[end] != ';') {
            result += source[at++];
            continue;
        }
        result.append(stem);
        result.append(static_cast<size_t>(run + change), '~');
        result += ';';
        at = end + 1;
    }
    return CString(result);
}

CString Marked(const CString& text, ViewText which) { return ChangeTildeRuns(text, which, 1, 1); }
CString Unmarked(const CString& text, ViewText which) { return ChangeTildeRuns(text, which, 2, -1); }

// Where a column without a marker is read as the generated text.
bool UnframedIsGenerated(ViewText which) { return which == ViewText::WhereClause || MetaDatabaseType == DbTeradata; }

}  // namespace

const char* ViewTextMarker(ViewText which) { return which == ViewText::GenerationSpec ? "~ENDGEN~;" : "~ENDWHERE~;"; }

ViewTextParts SplitViewText(const CString& whole, ViewText which) {
    const CString marker = ViewTextMarker(which);
    const int at = whole.Find(marker);
    if (at < 0) {
        return {UnframedIsGenerated(which) ? whole : CString(), whole, false};
    }
    const CString after = whole.Mid(at + marker.GetLength());
    // A marker right after the first says the text before was marked; without it
    // the text is as another program stored it, runs of "~" and all.
    if (after.Left(marker.GetLength()) == marker) {
        return {Unmarked(whole.Left(at), which), after.Mid(marker.GetLength()), true};
    }
    return {whole.Left(at), after, true};
}

CString FrameViewText(const CString& generated, const ViewTextParts& current, ViewText which) {
    const CString marked = Marked(generated, which);
    // What the reader takes for the generated text of a column of one text is
    // replaced; what it takes for the user's stays.
    const CString user = current.framed || !UnframedIsGenerated(which) ? current.user : CString();
    const CString marker = ViewTextMarker(which);
    // Doubled too before a user's text that begins with the marker, which a single
    // one would make look doubled; a text with nothing to mark reads the same
    // either way.
    const bool doubled = marked != generated || user.Left(marker.GetLength()) == marker;
    return marked + marker + (doubled ? marker : CString()) + user;
}
