// ViewTextFrame: how a view's generation spec and where clause columns hold the generated text and the user's.
#pragma once

#include "Platform/Mfc/CString.h"

// A view's generation spec column holds its generation spec, the end marker
// "~ENDGEN~;" and then the definition the user wrote for the view; its where
// clause column likewise with "~ENDWHERE~;". Every writer writes the frame, on
// every repository type. The readers split the column at the first marker, so a
// marker inside the text itself (in a string literal, say) is stored with one
// more "~" before its ";", and every longer run of "~" there too, and the frame's
// marker is then written twice: the reader takes the extra "~" away only after a
// doubled marker, so a row another program wrote, whose text may hold such runs
// of its own, reads back as it was stored.
enum class ViewText { GenerationSpec, WhereClause };

struct ViewTextParts {
    CString generated;
    CString user;
    // False for a column without its end marker, which holds one text only.
    bool framed = false;
};

const char* ViewTextMarker(ViewText which);

// The two texts of a column as whole holds them (its continuation joined). A
// column without a marker holds the user's text; it is the generated text too for
// the where clause, and for the generation spec on a Teradata repository, and
// otherwise the generation spec is empty.
ViewTextParts SplitViewText(const CString& whole, ViewText which);

// What the column holds once its generated text is generated: always the frame,
// with the user's text of current kept after it. A column that held one text
// only, which its reader takes for the generated text, has no user's text to keep.
CString FrameViewText(const CString& generated, const ViewTextParts& current, ViewText which);

class CVxlMetaCom;

// stored, the main column of a generation spec (whereClause false) or where
// clause of the object, with its continuation joined when it begins with the
// marker that announces one. False when the continuation could not be read (its
// reader reported why).
bool JoinSteeringContinuation(CVxlMetaCom& meta, int objectType, int key, bool custom, bool whereClause,
                              CString& stored);
