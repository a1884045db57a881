#pragma once

#include <string>
#include <string_view>

namespace orv::exchange {

// One CSV field as the program writes it: quoted (with doubled quotes) when it holds a comma, a
// quote or a line break. A text (`isText`) that a spreadsheet would read as a formula, starting
// with = + - or @, is guarded with a leading '. Numbers are written as they are.
std::string csvField(std::string_view text, bool isText);

} // namespace orv::exchange
