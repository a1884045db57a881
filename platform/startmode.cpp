#include "platform/startmode.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

extern char **environ;

namespace orv
{

StartMode startModeFromArguments(const std::vector<std::string> &args)
{
    if (args.size() != 1)
        return StartMode::Normal;
    if (args[0] == "/Download")
        return StartMode::Download;
    if (args[0] == "/DownloadF")
        return StartMode::DownloadF;
    if (args[0] == "/Update")
        return StartMode::Update;
    return StartMode::Normal;
}

int startHandler(const std::string &program, const std::string &argument, int waitMs)
{
    std::string prog = program;
    std::string arg = argument;
    char *argv[] = {prog.data(), arg.data(), nullptr};
    // Started through an intermediate process, so that a handler still running is nobody's
    // child here and never waited for. The intermediate waits a moment for the handler: a
    // desktop's handler hands the file on and ends at once, and its exit code says whether a
    // program took it.
    const pid_t middle = fork();
    if (middle < 0)
        return -1;
    if (middle == 0) {
        setsid();
        pid_t pid = 0;
        if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0)
            _exit(kHandlerNotStarted);
        for (int waited = 0; waited < waitMs; waited += 50) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid)
                _exit(WIFEXITED(status) ? std::min(WEXITSTATUS(status), 100) : 100);
            if (r < 0)
                _exit(0);
            usleep(50 * 1000);
        }
        _exit(0); // still running: the program it started is in use
    }
    int status = 0;
    if (waitpid(middle, &status, 0) != middle || !WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    return code == kHandlerNotStarted ? -1 : code;
}

bool openDocument(const std::string &path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    return startHandler("xdg-open", path) == 0;
}

bool openMailAddress(const std::string &mailtoUrl)
{
    return startHandler("xdg-email", mailtoUrl) == 0;
}

} // namespace orv
