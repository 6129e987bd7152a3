// The move of an object-type row: texts are copied, the optional values go with it.
#include "RepositoryAccess/VxlObjectType.h"

#include <utility>

namespace {

// Takes the value over and leaves the source without one.
template <typename T>
std::optional<T> TakeOver(std::optional<T>& source) {
    std::optional<T> taken = std::move(source);
    source.reset();
    return taken;
}

}  // namespace

structVxlObjectType::structVxlObjectType(structVxlObjectType&& other)
    : typeKey(other.typeKey),
      shortCode(other.shortCode),
      description(other.description),
      tablespace(other.tablespace),
      indexTablespace(other.indexTablespace),
      prefix(other.prefix),
      postfix(other.postfix),
      position(other.position),
      endUserVisible(other.endUserVisible),
      options(other.options),
      objectColor(TakeOver(other.objectColor)),
      objectTextColor(TakeOver(other.objectTextColor)),
      subType(TakeOver(other.subType)),
      targetKey(TakeOver(other.targetKey)),
      targetSet(TakeOver(other.targetSet)),
      autoAddKey(TakeOver(other.autoAddKey)),
      autoAddKeyType(TakeOver(other.autoAddKeyType)),
      autoAddKeyTransformation(TakeOver(other.autoAddKeyTransformation)),
      apiType(TakeOver(other.apiType)),
      foreignKeyIndexWanted(TakeOver(other.foreignKeyIndexWanted)),
      foreignKeyIndexType(TakeOver(other.foreignKeyIndexType)) {}
