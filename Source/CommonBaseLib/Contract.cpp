// The one place that words broken preconditions and postconditions.
#include "CommonBaseLib/Contract.h"

#include <stdexcept>
#include <string>

namespace Orlevant {
namespace {

// Turns a false condition into a std::logic_error whose text names the kind of check and the file
// and line held in where; both public checks return silently when the condition holds and leave
// the throw to this helper.
void Fail(const char* kind, const std::source_location& where) {
    throw std::logic_error(std::string(kind) + " failed at " + where.file_name() + " line " +
                           std::to_string(where.line()));
}

}  // namespace

void ExpectPrecondition(bool condition, const std::source_location& where) {
    if (!condition) {
        Fail("Precondition", where);
    }
}

void ExpectPostcondition(bool condition, const std::source_location& where) {
    if (!condition) {
        Fail("Postcondition", where);
    }
}

}  // namespace Orlevant
