// LinkNodes: JSON references into the template engine's graph of repository nodes.
#include "MetadataModelLib/LinkNodes.h"

#include <cpprest/base_uri.h>
#include <cpprest/uri_builder.h>

#include <stdexcept>

#include "CommonNonMfcLib/ObjectTypeNaming.h"

namespace Orlevant {

namespace {

constexpr auto kReferenceField = "_REF";
constexpr int kSourceMappingType = static_cast<int>(ObjectType::SourceMapping);
constexpr int kViewAliasType = static_cast<int>(ObjectType::ViewAlias);
constexpr auto kTwoDigitsMustFollow = "Invalid URI string, two hexadecimal digits must follow '%'";

utility::string_t DecimalKey(std::int32_t key) { return std::to_string(key); }

int HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    throw web::uri_exception("Invalid hexadecimal digit");
}

// The URI class's percent-decoding with its errors, over bytes: the URI class
// refuses text that is not ASCII, and the names of the graph may be in any script.
utility::string_t PercentDecoded(const utility::string_t& piece) {
    utility::string_t decoded;
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '%') {
            decoded.push_back(piece[i]);
            continue;
        }
        // Each digit is checked as it is reached: a wrong first digit is named as
        // such even when the text ends right after it.
        if (i + 1 >= piece.size()) {
            throw web::uri_exception(kTwoDigitsMustFollow);
        }
        const int high = HexDigitValue(piece[i + 1]);
        if (i + 2 >= piece.size()) {
            throw web::uri_exception(kTwoDigitsMustFollow);
        }
        decoded.push_back(static_cast<char>(high << 4 | HexDigitValue(piece[i + 2])));
        i += 2;
    }
    return decoded;
}

}  // namespace

ObjectNodeKind ObjectNodeKindOfType(int objectType) {
    switch (objectType) {
        case kSourceMappingType: return ObjectNodeKind::SourceMapping;
        case kViewAliasType: return ObjectNodeKind::ViewAlias;
        default: return ObjectNodeKind::Object;
    }
}

utility::string_t LinkPathToString(const LinkPath& segments) {
    // The URI builder's path joining, without its encoding.
    web::uri_builder builder;
    for (const utility::string_t& segment : segments) {
        builder.append_path(segment, false);
    }
    return builder.path();
}

web::json::value MakeLinkNode(const LinkPath& segments) {
    web::json::value node = web::json::value::object();
    node[kReferenceField] = web::json::value::string(LinkPathToString(segments));
    return node;
}

LinkPath GetLinkPath(const web::json::value& node) {
    if (!node.is_object() || !node.has_field(kReferenceField)) {
        throw std::runtime_error("node '" + node.serialize() + "' is not a LinkNode");
    }
    LinkPath segments = web::uri::split_path(node.at(kReferenceField).as_string());
    // Each piece is decoded after splitting, so an encoded slash stays inside its
    // segment.
    for (utility::string_t& segment : segments) {
        segment = PercentDecoded(segment);
    }
    return segments;
}

LinkPath ObjectsByIdPath(std::int32_t key) { return {"objectsById", DecimalKey(key)}; }

LinkPath ObjectsByNamePath(const utility::string_t& name) { return {"objectsByName", name}; }

LinkPath ObjectNodePath(ObjectNodeId id) {
    switch (id.kind) {
        case ObjectNodeKind::ViewAlias: return {"viewAliasesById", DecimalKey(id.key)};
        case ObjectNodeKind::SourceMapping: return {"sourceMappingsById", DecimalKey(id.key)};
        default: return ObjectsByIdPath(id.key);
    }
}

LinkPath ObjectNodeByNamePath(std::int32_t objectType, const utility::string_t& name) {
    if (objectType == kSourceMappingType) {
        return {"sourceMappingsByName", name};
    }
    return ObjectsByNamePath(name);
}

LinkPath TargetsByIdPath(std::int32_t key) { return {"targetsById", DecimalKey(key)}; }

web::json::value ObjectLinkById(std::int32_t key) {
    return key > 0 ? MakeLinkNode(ObjectsByIdPath(key)) : web::json::value::null();
}

web::json::value ObjectLinkByName(const utility::string_t& name) { return MakeLinkNode(ObjectsByNamePath(name)); }

web::json::value ObjectNodeLink(ObjectNodeId id) { return MakeLinkNode(ObjectNodePath(id)); }

web::json::value ConnectionPropertiesConfigLink(std::int32_t objectKey) {
    if (objectKey <= 0) {
        return web::json::value::null();
    }
    return MakeLinkNode({LinkPathToString(ObjectsByIdPath(objectKey)), "connectionPropertiesConfig"});
}

}  // namespace Orlevant
