// The window tests' program: `orv_screen_tests NAME [QtTest options]` runs the test file NAME's
// class as QTEST_MAIN would (a QApplication at 96 dpi, QtTest's own options); without a name it
// lists the names.
#include "screentest.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace orvtest {
namespace {

struct Registered {
    std::string file;
    ScreenTestFactory make;
};

std::map<std::string, Registered> &registry()
{
    static std::map<std::string, Registered> tests;
    return tests;
}

std::string testName(const char *file)
{
    std::string name = file;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerScreenTest(const char *file, ScreenTestFactory make)
{
    auto [it, added] = registry().emplace(testName(file), Registered{file, make});
    if (!added) {
        std::fprintf(stderr, "two window tests are named %s\n", it->first.c_str());
        std::abort();
    }
    return true;
}

} // namespace orvtest

int main(int argc, char *argv[])
{
    const auto &tests = orvtest::registry();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        if (argc > 1)
            std::fprintf(stderr, "no window test named %s\n", argv[1]);
        std::fprintf(stderr, "usage: %s NAME [QtTest options]; the tests:\n", argv[0]);
        for (const auto &[name, test] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // QtTest sees the program and the options after the name.
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = argc - 1;

    QApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    std::unique_ptr<QObject> test = found->second.make();
    QTest::setMainSourcePath(found->second.file.c_str(), QT_TESTCASE_BUILDDIR);
    return QTest::qExec(test.get(), count, args.data());
}
