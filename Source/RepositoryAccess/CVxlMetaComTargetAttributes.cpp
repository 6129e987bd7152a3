// Reading the attribute text of a target: owner, temporary database, encapsulation, colour.
#include <cstdlib>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "SemicolonOption.h"

void CVxlMetaCom::ParseTargetAttributes(structVxlTargetAttributes& attributes) {
    attributes.owner.Empty();
    attributes.tempDatabase.Empty();
    attributes.encapsulation.Empty();
    attributes.color = 0;
    SemicolonOptionValue(attributes.text, "TGTOWNER=", attributes.owner);
    SemicolonOptionValue(attributes.text, "TGTTEMPDB=", attributes.tempDatabase);
    SemicolonOptionValue(attributes.text, "TGTENCAP=", attributes.encapsulation);
    CString color;
    if (SemicolonOptionValue(attributes.text, "TGTCOLOR=", color)) {
        attributes.color = static_cast<int>(std::atol(color.GetString()));
    }
}
