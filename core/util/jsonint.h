#pragma once

// A whole number of a JSON input within the range its field allows. nlohmann::json's get<int>()
// converts a larger number by cutting it (4294967297 becomes 1); every reader of a number a user
// typed takes it through here, so one out of range is refused instead. Written for any JSON type
// with nlohmann's interface, so that core needs no JSON library.

#include <cstdint>
#include <optional>

namespace orv {

template <class Json>
std::optional<std::int64_t> jsonInteger(const Json &v, std::int64_t lo, std::int64_t hi)
{
    if (!v.is_number_integer())
        return std::nullopt;
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (hi < 0 || u > static_cast<std::uint64_t>(hi) ||
            (lo > 0 && u < static_cast<std::uint64_t>(lo)))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    const auto x = v.template get<std::int64_t>();
    if (x < lo || x > hi)
        return std::nullopt;
    return x;
}

} // namespace orv
