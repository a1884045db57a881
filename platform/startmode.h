#pragma once

#include <string>
#include <vector>

namespace orv
{

// The online-update switches of the command line. In any of these modes the main window is
// centred and the ordinary start-up sequence does not run.
enum class StartMode {
    Normal,
    Download,  // "/Download": the program updater is fetched without asking
    DownloadF, // "/DownloadF": the table updater is fetched without asking
    Update,    // "/Update": the first start after an update
};

// The mode given by the command line: a switch counts only when it is the only argument, and
// is compared exactly (case-sensitive). `args` excludes the program name and "--base DIR".
StartMode startModeFromArguments(const std::vector<std::string> &args);

// Starts a desktop handler (xdg-open, xdg-email) with one argument and waits up to `waitMs`
// for it to hand the argument on: its exit code (0 also when it is still running then), or -1
// when it could not be started at all.
inline constexpr int kHandlerNotStarted = 127;
int startHandler(const std::string &program, const std::string &argument, int waitMs = 5000);

// Opens a document with the desktop's handler for its type (xdg-open). False when the file does
// not exist, or no program took it (xdg-open missing, or no program for the type).
bool openDocument(const std::string &path);
// Opens a "mailto:" address in the user's mail program (xdg-email). False when none took it.
bool openMailAddress(const std::string &mailtoUrl);

} // namespace orv
