#pragma once
// The window tests are one program: each test file registers its QtTest class under the file's
// name (screen_yearend_test), and `orv_screen_tests NAME [QtTest options]` runs that class alone,
// in a fresh process with its own QApplication, as a program of its own would.
#include <QObject>

#include <memory>

namespace orvtest {

using ScreenTestFactory = std::unique_ptr<QObject> (*)();

// Records a test class; `file` is the test's __FILE__, whose name without folder and extension is
// the name the class is run by. Returns a value only to be kept in a static.
bool registerScreenTest(const char *file, ScreenTestFactory make);

} // namespace orvtest

// In place of QTEST_MAIN(TestClass) at the end of a window test.
#define ORV_SCREEN_TEST(TestClass)                                                                 \
    namespace {                                                                                    \
    const bool orvScreenTestRegistered = orvtest::registerScreenTest(                              \
        __FILE__, [] { return std::unique_ptr<QObject>(new TestClass); });                         \
    }
