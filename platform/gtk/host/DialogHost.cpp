// The dialog host's program (see platform/gtk/DialogHost.h).
#include "platform/gtk/DialogHost.h"

#include "platform/gtk/GtkDialog.h"
#include "platform/gtk/GtkPopup.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace mPlatform;

// Standard input is the program's pipe: its end (the program is gone) ends the host.
gboolean OnInput(gint fd, GIOCondition, gpointer)
{
    char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    // An interrupted read or one with nothing to deliver is not the end of the pipe, so the watch
    // stays installed.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
    // A read of 0 means the last writer has closed the pipe. _Exit leaves at once from inside
    // whatever dialog loop is running, without running destructors or exit handlers. Bytes that do
    // arrive are dropped.
    if (got <= 0) std::_Exit(mDialogHost::kShown);
    return G_SOURCE_CONTINUE;
}

bool WriteAll(const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        // write may accept only part of the text, so each turn sends what is left after done.
        const ssize_t wrote = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The X11 window's number, 0 for none or for anything that is not a number.
unsigned long ParseWindow(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The whole text must be a number: "12x" stops at the x, an empty text leaves end at its
    // start, and an overflow sets errno, and all three give 0.
    return errno == 0 && end != text && *end == '\0' ? value : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Ended with the program that started it, even when the pipe is not watched yet.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // With the signal ignored, writing to a closed pipe fails with an error that WriteAll reports,
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string kind = argc > 1 ? argv[1] : "";
    const bool known =
        (kind == "yesno" && argc == 5) || (kind == "error" && argc == 4) || (kind == "folder" && argc == 3);
    if (!known) return mDialogHost::kBadArguments;
    if (!mGtk::StartGtk()) return mDialogHost::kCannotShow;
    struct stat input = {};
    // Only a pipe is watched. With /dev/null as input, for example, the first read would return 0
    // and end the host before its dialog was answered.
    if (::fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode))
        g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput,
                      nullptr);

    std::string answer;
    if (kind == "yesno")
    {
        mGtk::eYesNo reply = mGtk::eYesNo::Closed;
        // The arguments arrive as window, title, text, while RunYesNoAnswer takes the text before
        // the title.
        if (!mGtk::RunYesNoAnswer(ParseWindow(argv[2]), argv[4], argv[3], &reply, nullptr, nullptr))
            return mDialogHost::kCannotShow;
        answer = reply == mGtk::eYesNo::Yes ? "yes" : reply == mGtk::eYesNo::No ? "no" : "closed";
    }
    else if (kind == "error")
    {
        if (!mGtk::ShowErrorDialog(argv[2], argv[3])) return mDialogHost::kCannotShow;
        answer = "closed";
    }
    else
    {
        // A real folder starts with '/', so the word "closed" cannot be mistaken for one.
        if (!mGtk::ChooseFolderDialog(argv[2], answer) || answer.empty() || answer[0] != '/')
            answer = "closed";
    }
    return WriteAll(answer) ? mDialogHost::kShown : mDialogHost::kCannotShow;
}
