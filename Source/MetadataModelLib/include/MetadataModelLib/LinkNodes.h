// LinkNodes: JSON references into the template engine's graph of repository nodes.
#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <vector>

namespace Orlevant {

// Segments of a path from the root of the graph; UTF-8 texts.
using LinkPath = std::vector<utility::string_t>;

enum class ObjectNodeKind : std::int32_t {
    Object = 0,
    SourceMapping = 1,
    ViewAlias = 2,
};

// One object-like node: a repository object, a source mapping or a view alias.
struct ObjectNodeId {
    std::int32_t key = 0;
    ObjectNodeKind kind = ObjectNodeKind::Object;
};

// The kind of a repository object type: 69 source mapping, 68 view alias, any
// other an object. Never fails.
ObjectNodeKind ObjectNodeKindOfType(int objectType);

// The path text: a slash, then the segments joined by slashes. Empty segments and
// single slashes are skipped, a slash at a seam is not doubled, and nothing is
// percent-encoded, so a slash inside a segment makes further levels. Never fails.
utility::string_t LinkPathToString(const LinkPath& segments);

// {"_REF": LinkPathToString(segments)}. Never fails.
web::json::value MakeLinkNode(const LinkPath& segments);

// The percent-decoded segments of a link node's path; empty pieces are dropped.
// Throws std::runtime_error "node '<json>' is not a LinkNode" when node is no
// object with "_REF", web::json::json_exception when "_REF" is no string, and
// web::uri_exception for a broken percent escape.
LinkPath GetLinkPath(const web::json::value& node);

// The paths of the root collections. Never fail.
LinkPath ObjectsByIdPath(std::int32_t key);
LinkPath ObjectsByNamePath(const utility::string_t& name);
// View aliases and source mappings have collections of their own; any other kind
// value is an object.
LinkPath ObjectNodePath(ObjectNodeId id);
// Source mappings (type 69) by name; there is no by-name collection of view
// aliases, so every other type is looked up among the objects.
LinkPath ObjectNodeByNamePath(std::int32_t objectType, const utility::string_t& name);
LinkPath TargetsByIdPath(std::int32_t key);

// Links to the nodes; a key of 0 or below means no object and gives JSON null
// where noted. Never fail.
web::json::value ObjectLinkById(std::int32_t key);  // null for key <= 0
web::json::value ObjectLinkByName(const utility::string_t& name);
web::json::value ObjectNodeLink(ObjectNodeId id);   // every key, also 0 and below
web::json::value ConnectionPropertiesConfigLink(std::int32_t objectKey);  // null for key <= 0

}  // namespace Orlevant
