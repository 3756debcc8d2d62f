// The desktop opener runs on by itself: handing a file on never waits for the opener.
#include "platform/System.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

TEST(DesktopOpener, HandingAFileOnDoesNotWaitForTheOpener)
{
    cTempDir temp;
    // An opener that stays until it is stopped, leaving its process number behind.
    const std::string opener = temp.Write("bin/xdg-open", "#!/bin/sh\necho $$ > \"$1\".pid\nexec sleep 30\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (temp / "bin:" + oldPath).c_str(), 1);

    const std::string file = temp / "manual.txt";
    EXPECT_TRUE(mPlatform::ShellOpen(file.c_str()));
    setenv("PATH", oldPath.c_str(), 1);
    // Back at once with the opener still running.
    EXPECT_EQ(mPlatform::ReapOpeners(), 1);

    std::string pid;
    for (int i = 0; i < 200 && pid.empty(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = temp.Read("manual.txt.pid");
    }
    ASSERT_FALSE(pid.empty());
    kill(std::stoi(pid), SIGKILL);
    // Once it has gone it is collected, leaving no zombie behind.
    int running = 1;
    for (int i = 0; i < 200 && running > 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running = mPlatform::ReapOpeners();
    }
    EXPECT_EQ(running, 0);
}
