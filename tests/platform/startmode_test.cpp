#include "platform/startmode.h"

#include "testdir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(StartMode, OnlyAnExactSwitchAsTheOnlyArgumentCounts)
{
    struct Case {
        std::vector<std::string> args;
        StartMode mode;
    };
    const Case cases[] = {
        {{}, StartMode::Normal},
        {{"/Download"}, StartMode::Download},
        {{"/DownloadF"}, StartMode::DownloadF},
        {{"/Update"}, StartMode::Update},
        {{"/download"}, StartMode::Normal},  // compared case-sensitively
        {{"/Update "}, StartMode::Normal},   // exactly
        {{"/Update", "x"}, StartMode::Normal}, // not the only argument
        {{"anything"}, StartMode::Normal},
    };
    for (const Case &c : cases)
        EXPECT_EQ(startModeFromArguments(c.args), c.mode)
            << (c.args.empty() ? std::string("(none)") : c.args[0]);
}

TEST(StartMode, OpeningAMissingDocumentFails)
{
    EXPECT_FALSE(openDocument("/nonexistent/folder/Orvane2.txt"));
}

// A stand-in for a desktop handler on PATH: exits with `code`, or keeps running.
void handler(const std::string &dir, const std::string &name, const std::string &body)
{
    const std::string path = dir + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0700);
}

TEST(StartMode, AHandlerThatFindsNoProgramIsAFailure)
{
    test::TempDir bin;
    test::TempDir docs;
    const std::string doc = docs.dir() + "book.xlsx";
    std::ofstream(doc) << "x";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.dir().c_str(), 1);
    struct Case {
        const char *body;
        int code;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},  // xdg-open / xdg-email: no program for this
        {"exit 4", 4},  // the program refused it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        handler(bin.dir(), "xdg-open", c.body);
        handler(bin.dir(), "xdg-email", c.body);
        EXPECT_EQ(startHandler("xdg-open", doc), c.code);
        EXPECT_EQ(openDocument(doc), c.code == 0);
        EXPECT_EQ(openMailAddress("mailto:a@example.com"), c.code == 0);
    }
    // Still running after the wait: the program it started has the document.
    handler(bin.dir(), "xdg-open", "exec /bin/sleep 2");
    EXPECT_EQ(startHandler("xdg-open", doc, 200), 0);
    ::unlink((bin.dir() + "xdg-open").c_str());
    EXPECT_EQ(startHandler("xdg-open", doc), -1); // not installed
    EXPECT_FALSE(openDocument(doc));
    ::setenv("PATH", path.c_str(), 1);
}

} // namespace
} // namespace orv
