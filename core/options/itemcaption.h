#pragma once

// Item names where a cell is narrow.

#include <string_view>

namespace orv {

// An item's caption where its cell holds about six full-width characters (the slips, the label
// column of the ledgers and monthly list, the entry windows): the child-support levy's
// 「子育て支援金」 for 「子ども・子育て支援金」, which would otherwise be cut or printed smaller than
// every other label; any other name as it is. Where there is room the full name is shown.
std::string_view NarrowItemCaption(std::string_view name);

} // namespace orv
