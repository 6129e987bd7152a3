// The attribute text of a target: owner, temporary database, encapsulation, colour.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "SemicolonOption.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlConnection.h"

void CVxlMetaCom::ParseTargetAttributes(structVxlTargetAttributes& attributes) {
    attributes.owner.Empty();
    attributes.tempDatabase.Empty();
    attributes.encapsulation.Empty();
    attributes.color = 0;
    SemicolonOptionValue(attributes.text, "TGTOWNER=", attributes.owner);
    SemicolonOptionValue(attributes.text, "TGTTEMPDB=", attributes.tempDatabase);
    SemicolonOptionValue(attributes.text, "TGTENCAP=", attributes.encapsulation);
    // A colour too large for an int reads as the nearest one rather than wrapping.
    attributes.color = GetOptionInt(attributes.text, "TGTCOLOR", 0);
}

void CVxlMetaCom::FormatTargetAttributes(structVxlTargetAttributes& attributes) {
    CString& text = attributes.text;
    text.Empty();
    attributes.owner.Trim();
    if (!attributes.owner.IsEmpty()) {
        text.AppendFormat("TGTOWNER=%s;", attributes.owner.GetString());
    }
    if (!attributes.tempDatabase.IsEmpty()) {
        text.AppendFormat("TGTTEMPDB=%s;", attributes.tempDatabase.GetString());
    }
    // "(None)" is what the encapsulation lists offer for no encapsulation at all.
    attributes.encapsulation.Trim();
    attributes.encapsulation.Replace("(None)", "");
    if (!attributes.encapsulation.IsEmpty()) {
        text.AppendFormat("TGTENCAP=%s;", attributes.encapsulation.GetString());
    }
    text.AppendFormat("TGTCOLOR=%09d;", attributes.color);
}
