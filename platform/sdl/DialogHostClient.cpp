#include "platform/sdl/DialogHostClient.h"

#include "platform/gtk/DialogHost.h"
#include "platform/posix/Modules.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mPlatform
{
namespace mDialogHost
{

namespace
{

// An answer is a word or a folder's path.
constexpr size_t kMostOutput = 64 * 1024;

std::atomic<bool> gUnavailable{false};
std::atomic<bool> gNoted{false};

eHostRun Unavailable(const std::string& reason)
{
    if (!gUnavailable.exchange(true))
        std::fprintf(
            stderr,
            "kestrune: the dialog host %s cannot be used (%s); the dialogs are shown by the program\n",
            kFileName, reason.c_str());
    return eHostRun::Unavailable;
}

void CloseBoth(int fds[2])
{
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) ::close(fds[i]);
}

// Runs the host with these arguments (after its name) and collects what it prints (up to a
// bound far above any answer); answered tells an answer from anything else. The host gets a
// pipe for its standard input that stays open while it runs: its end tells the host that the
// program is gone. The host is ended when pump returns false (ended is then true).
eHostRun Run(const std::vector<std::string>& arguments, bool (*answered)(const std::string&),
             std::string& output, tPump pump, void* context, bool& ended)
{
    output.clear();
    ended = false;
    if (gUnavailable.load()) return eHostRun::Unavailable;
    std::string path;
    if (!FindHelperProgram(kFileName, path)) return Unavailable("not installed beside the program");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kFileName));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int input[2] = {-1, -1}, answer[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0) return Unavailable(std::strerror(errno));
    if (::pipe2(answer, O_CLOEXEC) != 0)
    {
        CloseBoth(input);
        return Unavailable(std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
    // The host starts with the usual signals: the program's quit handlers and blocked
    // signals are its own.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(answer[1]);
    if (spawned != 0)
    {
        ::close(input[1]);
        ::close(answer[0]);
        return Unavailable(path + ": " + std::strerror(spawned));
    }

    for (;;)
    {
        pollfd watched = {answer[0], POLLIN, 0};
        const int ready = ::poll(&watched, 1, 10);
        if (ready > 0)
        {
            char buffer[4096];
            const ssize_t got = ::read(answer[0], buffer, sizeof buffer);
            if (got > 0)
            {
                if (output.size() < kMostOutput) output.append(buffer, static_cast<size_t>(got));
            }
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                break;
        }
        if (pump && !pump(context))
        {
            ::kill(pid, SIGKILL);
            ended = true;
            break;
        }
    }
    ::close(input[1]);
    ::close(answer[0]);
    // The host leaves as soon as it has answered; the wait for it still looks after the window.
    int status = 0;
    for (;;)
    {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (!ended && pump && !pump(context))
        {
            ::kill(pid, SIGKILL);
            ended = true;
        }
        ::poll(nullptr, 0, 10);
    }
    // An answer already given stands; without one, a host ended by the wait counts as closed.
    if (ended && answered(output)) ended = false;
    if (ended) return eHostRun::Shown;
    // An answer counts whatever the host's exit status says: the player has seen the dialog.
    if (answered(output)) return eHostRun::Shown;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotShow)
        return Unavailable("it cannot show dialogs here");
    if (WIFSIGNALED(status))
        return Unavailable(std::string("it ended by signal ") + std::to_string(WTERMSIG(status)));
    return Unavailable("it ended with status " + std::to_string(WEXITSTATUS(status)) + " and no answer");
}

} // namespace

eHostRun AskYesNo(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool& yes, tPump pump,
                  void* context)
{
    std::string output;
    bool ended = false;
    const eHostRun run = Run(
        {"yesno", std::to_string(xwindow), titleUtf8 ? titleUtf8 : "", textUtf8 ? textUtf8 : ""},
        [](const std::string& out) { return out == "yes" || out == "no" || out == "closed"; }, output, pump,
        context, ended);
    if (run == eHostRun::Shown) yes = !ended && output == "yes";
    return run;
}

eHostRun ShowError(const char* titleUtf8, const char* textUtf8, tPump pump, void* context)
{
    std::string output;
    bool ended = false;
    return Run(
        {"error", titleUtf8 ? titleUtf8 : "", textUtf8 ? textUtf8 : ""},
        [](const std::string& out) { return out == "closed"; }, output, pump, context, ended);
}

eHostRun ChooseFolder(const char* titleUtf8, std::string& folder, tPump pump, void* context)
{
    bool ended = false;
    // The host prints the folder's absolute path, or "closed" when the chooser was cancelled.
    const eHostRun run = Run(
        {"folder", titleUtf8 ? titleUtf8 : ""},
        [](const std::string& out) { return out == "closed" || out.rfind('/', 0) == 0; }, folder, pump,
        context, ended);
    if (run != eHostRun::Shown || ended || folder.rfind('/', 0) != 0) folder.clear();
    return run;
}

bool TakeUnavailableNote()
{
    return gUnavailable.load() && !gNoted.exchange(true);
}

} // namespace mDialogHost
} // namespace mPlatform
