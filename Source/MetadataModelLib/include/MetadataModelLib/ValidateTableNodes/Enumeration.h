// Enumeration: a named set of values that JSON nodes link to under "Types".
#pragma once

#include <cpprest/json.h>

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "MetadataModelLib/LinkNodes.h"

namespace Orlevant {

// Values with their identifiers: a value is written as a link /Types/<name>/<id>
// and described in the types node by its code and name. Not changed after
// construction, so any thread may read it.
template <typename Value, typename Code>
class Enumeration {
public:
    using NameConverter = std::function<utility::string_t(const Value&)>;
    using CodeConverter = std::function<Code(Value)>;

    // A later pair with an equal value replaces the earlier identifier.
    Enumeration(utility::string_t name, NameConverter nameOf, CodeConverter codeOf,
                const std::vector<std::pair<utility::string_t, Value>>& entries)
        : name_(std::move(name)), nameOf_(std::move(nameOf)), codeOf_(std::move(codeOf)) {
        for (const auto& [identifier, value] : entries) {
            identifiers_[value] = identifier;
        }
    }

    const utility::string_t& Name() const { return name_; }

    // Throws std::runtime_error "code '<code>' not found in enum '<name>'" for a
    // value that is not in the table.
    web::json::value ToLinkNode(const Value& value) const {
        const auto found = identifiers_.find(value);
        if (found == identifiers_.end()) {
            std::ostringstream code;
            code << codeOf_(value);
            throw std::runtime_error("code '" + code.str() + "' not found in enum '" + name_ + "'");
        }
        return MakeLinkNode({kTypesSegment, name_, found->second});
    }

    // Throws std::runtime_error "link node '<path>' not a link to enum '<name>'" when
    // node links elsewhere, "... not a link to a value of enum ..." for an unknown
    // identifier, and GetLinkPath's errors for a node that is no link.
    Value FromLinkNode(const web::json::value& node) const {
        const LinkPath path = GetLinkPath(node);
        const utility::string_t pathText = LinkPathToString(path);
        if (path.size() != 3 || path[0] != kTypesSegment || path[1] != name_) {
            throw std::runtime_error("link node '" + pathText + "' not a link to enum '" + name_ + "'");
        }
        for (const auto& [value, identifier] : identifiers_) {
            if (identifier == path[2]) {
                return value;
            }
        }
        throw std::runtime_error("link node '" + pathText + "' not a link to a value of enum '" + name_ + "'");
    }

    // Writes {"<id>": {"code": ..., "name": ...}, ...} under types["<name>"],
    // making types an object when it is null and replacing members of equal name.
    void AddTypeNode(web::json::value& types) const {
        web::json::value& node = types[name_];
        for (const auto& [value, identifier] : identifiers_) {
            web::json::value entry = web::json::value::object();
            std::ostringstream code;
            code << codeOf_(value);
            entry["code"] = web::json::value::string(code.str());
            entry["name"] = web::json::value::string(nameOf_(value));
            node[identifier] = entry;
        }
    }

private:
    static constexpr auto kTypesSegment = "Types";

    utility::string_t name_;
    NameConverter nameOf_;
    CodeConverter codeOf_;
    std::map<Value, utility::string_t> identifiers_;
};

}  // namespace Orlevant
