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
    return {Unmarked(whole.Left(at), which), whole.Mid(at + marker.GetLength()), true};
}

CString FrameViewText(const CString& generated, const ViewTextParts& current, ViewText which) {
    const CString marked = Marked(generated, which);
    if (!current.framed && UnframedIsGenerated(which) && marked == generated) {
        return generated;
    }
    // A column of one text read as the generated one has no user's text to keep.
    const CString user = current.framed || !UnframedIsGenerated(which) ? current.user : CString();
    return marked + ViewTextMarker(which) + user;
}
