#pragma once
// The 2026 year-end rules as the build generates them (tables/2026/年末調整.csv beside the
// programs), loaded once for the year-end tests; a missing or broken file fails the test that
// asked for them.
#include "core/yearend/rules.h"

#include <gtest/gtest.h>

namespace orv::yearend::test {

inline const Rules &rules2026()
{
    static const Rules r = [] {
        auto loaded = Rules::load(ORV_BIN_DIR, 2026);
        EXPECT_TRUE(loaded) << loaded.message();
        return loaded ? *loaded : Rules{};
    }();
    return r;
}

} // namespace orv::yearend::test
