/*
 * Shortens only the child-support levy's name; returns any other name unchanged.
 */
#include "core/options/itemcaption.h"

namespace orv {

std::string_view NarrowItemCaption(std::string_view name)
{
    if (name == "子ども・子育て支援金")
        return "子育て支援金";
    return name;
}

} // namespace orv
