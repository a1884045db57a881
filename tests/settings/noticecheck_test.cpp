#include "settings/noticecheck.h"

#include "core/util/fileio.h"
#include "settings_fixture.h"

#include <cstdlib>

namespace orv::test {
namespace {

using NoticeCheck = SettingsDir;

// The login launcher is written only when the checker it starts is there.
TEST_F(NoticeCheck, RegisteredOnlyWithTheCheckerInstalled)
{
    const char *old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    const std::string base = m_dir.string() + "/";
    ::setenv("XDG_CONFIG_HOME", (base + "config").c_str(), 1);
    const std::string prog = base + "prog/";
    std::filesystem::create_directories(prog);

    const Status refused = registerNoticeCheck(prog);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find(prog + kNoticeChecker), std::string::npos) << refused.message();
    EXPECT_FALSE(noticeCheckRegistered());

    ASSERT_TRUE(writeFileAtomic(prog + kNoticeChecker, "checker"));
    ASSERT_TRUE(registerNoticeCheck(prog));
    EXPECT_TRUE(noticeCheckRegistered());
    const auto launcher = readFileUpTo(noticeLinkPath(), 4096);
    ASSERT_TRUE(launcher);
    EXPECT_NE(launcher->find("Exec=\"" + prog + kNoticeChecker + "\" /Check"), std::string::npos);
    EXPECT_TRUE(unregisterNoticeCheck());
    EXPECT_FALSE(noticeCheckRegistered());

    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace orv::test
