// Precondition and postcondition checks of the namespaced modules.
#pragma once

#include <source_location>

namespace Orlevant {

// Throw std::logic_error "Precondition failed at <file> line <n>" (or
// "Postcondition ...") when the condition does not hold.
void ExpectPrecondition(bool condition,
                        const std::source_location& where = std::source_location::current());
void ExpectPostcondition(bool condition,
                         const std::source_location& where = std::source_location::current());

}  // namespace Orlevant
