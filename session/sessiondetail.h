#pragma once

// What the parts of the session share inside the library.

#include <string>

namespace orv::sessiondetail {

// A file named in a message: "【path】".
inline std::string inBrackets(const std::string &path) { return "【" + path + "】"; }

} // namespace orv::sessiondetail
