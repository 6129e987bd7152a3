// ViewTextFrame: how a view's generation spec and where clause columns hold the generated text and the user's.
#pragma once

#include "Platform/Mfc/CString.h"

// A view's generation spec column holds its generation spec, the end marker
// "~ENDGEN~;" and then the definition the user wrote for the view; its where
// clause column likewise with "~ENDWHERE~;". The readers split the column at the
// first marker, so a marker inside the text itself (in a string literal, say) is
// stored with one more "~" before its ";", and every longer run of "~" there too,
// which the reader takes away again: what a writer stored before the frame reads
// back exactly as it was given. A column without a marker holds one text only.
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

// What the column holds once its generated text is generated: the user's text of
// current is kept after the marker. A column that held one text only is given
// generated as it stands where its reader takes that for the generated text and
// nothing in it needs marking, so that the column keeps the form other programs
// wrote.
CString FrameViewText(const CString& generated, const ViewTextParts& current, ViewText which);

class CVxlMetaCom;

// stored, the main column of a generation spec (whereClause false) or where
// clause of the object, with its continuation joined when it begins with the
// marker that announces one. False when the continuation could not be read (its
// reader reported why).
bool JoinSteeringContinuation(CVxlMetaCom& meta, int objectType, int key, bool custom, bool whereClause,
                              CString& stored);
