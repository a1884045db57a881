#pragma once

// Katakana between the full-width form the company database keeps and the half-width form
// files for the pension office need.

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Full-width katakana (and the long vowel mark) to half-width, a voiced or semi-voiced letter
// becoming two characters; a full-width blank becomes a half-width one; half-width katakana and
// blanks stay. nullopt when the text (UTF-8) holds anything else.
std::optional<std::string> halfWidthKana(std::string_view utf8);
// The other way: half-width katakana, with their voicing marks, to full-width; half-width blanks
// to full-width ones. nullopt when the text holds anything but katakana and blanks.
std::optional<std::string> fullWidthKana(std::string_view utf8);

} // namespace orv
