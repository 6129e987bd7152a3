// The stand-in service operator's command line: options, references and the credential check.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Orlevant::Testing {

// The options as given, by name ("--meta-dsn" -> "VXENV~ZARN_META_DSN~").
struct OperatorOptions {
    std::map<std::string, std::string> values;

    // The option's value with environment references resolved; no value when the
    // option is absent or names an unset variable.
    std::optional<std::string> Resolved(const std::string& option) const;
};

// Parses "--name value" pairs. Returns the text of the first fault (an unknown
// option, one without value, a credential given as a value rather than a
// reference, a credential value found anywhere on the command line, a missing
// --service or --meta-dsn), or the empty text.
std::string ParseOperatorOptions(int argc, char** argv, OperatorOptions& options);

}  // namespace Orlevant::Testing
