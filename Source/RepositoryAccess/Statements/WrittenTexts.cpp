// The checks every repository writer runs over its caller's texts before writing.
#include "WrittenTexts.h"

#include <string_view>

#include "CommonBaseLib/Utf8Conversion.h"
#include "CommonNonMfcLib/Utf8Text.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/StoredTextFields.h"

namespace {

// A CString filled through its buffer can carry a NUL that its C text hides.
bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

CString NulWriteRefusal(const CString& field) {
    return field + " holds a NUL character; nothing was written.";
}

CString WidthWriteRefusal(const CString& field, int width) {
    CString refusal;
    refusal.Format("%s is longer than %d characters; nothing was written.", field.GetString(), width);
    return refusal;
}

bool WiderThan(std::string_view text, int width) {
    return width > 0 && Orlevant::Utf8CharacterCount(text) > static_cast<size_t>(width);
}

}  // namespace

CString UnwritableTextRefusal(std::initializer_list<WrittenText> texts) {
    for (const WrittenText& written : texts) {
        if (HoldsNul(written.text.str())) {
            return NulWriteRefusal(written.field);
        }
        if (WiderThan(written.text.str(), written.width)) {
            return WidthWriteRefusal(written.field, written.width);
        }
    }
    return CString();
}

CString StoredTextRefusal(const StoredTextField& field, const CString& text, const CString& what) {
    CString refusal = UnwritableTextRefusal({{text, what, field.width}});
    // Bytes that are no UTF-8 would be refused by every reader of the field.
    if (refusal.IsEmpty() && field.encoding == StoredEncoding::Utf8 && !Orlevant::TryUtf8ToUtf16(text.str())) {
        refusal = what + " is not valid UTF-8 text; nothing was written.";
    }
    return refusal;
}

CString UnwritableCodeRefusal(const CString& code, const CString& owner, const StoredTextField& line) {
    const std::string_view text = code.str();
    if (HoldsNul(text)) {
        return NulWriteRefusal("The code of " + owner);
    }
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        ++lineNumber;
        const size_t end = text.find('\n', start);
        // A line is stored with its LF; the last piece, without one, as it is trimmed.
        const CString stored = end != std::string_view::npos ? CString(text.substr(start, end + 1 - start))
                                                              : CString(text.substr(start)).Trim();
        CString what;
        what.Format("Line %d of the code of %s", lineNumber, owner.GetString());
        const CString refusal = StoredTextRefusal(line, stored, what);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return CString();
}

bool ReportRefusal(CVxlMetaCom& meta, const CString& refusal) {
    if (refusal.IsEmpty()) {
        return false;
    }
    meta.lastError = refusal;
    meta.TraceMessage(refusal);
    return true;
}
