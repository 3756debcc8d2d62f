// A save killed at any moment leaves the slot it was writing whole: the old file or the new.
#include "screens/SaveSlots.h"

#include "res/Bytes.h"
#include "res/SaveFolder.h"
#include "script/Script.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class cCrashSafety : public cGameFolderTest
{
};

// Saves slot 1 over and over, each round with its own chapter title, until killed; tells the
// parent through the pipe when its first save is in place.
[[noreturn]] void SaveForever(int kill, int readyPipe)
{
    for (uint32_t round = 0;; ++round)
    {
        const std::string title = "kill " + std::to_string(kill) + " round " + std::to_string(round);
        SetChapter(title.c_str(), title.c_str());
        SaveToSlot(1);
        if (round == 0)
        {
            const char ready = 1;
            if (::write(readyPipe, &ready, 1) != 1) ::_exit(1);
        }
    }
}

} // namespace

TEST_F(cCrashSafety, SlotKilledMidSaveStillLoads)
{
    temp.Write("data/script/start.txt", "line\r\n");
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    ASSERT_TRUE(SaveToSlot(1));

    std::mt19937 random(20261218);
    for (int kill = 0; kill < 200; ++kill)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(kill, ready[1]);
        // Killed at a random moment of the saves that follow its first one.
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::usleep(random() % 3000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The header and the body belong to the same save of this child, and the slot loads.
        const std::string raw = temp.Read("save/savedata.001");
        ASSERT_EQ(raw.size(), kSlotFileBytes) << "after kill " << kill;
        std::string plain = raw;
        ScrambleBlock(plain.data(), kSlotHeaderBytes);
        ScrambleBlock(plain.data() + kSlotHeaderBytes, kSlotBodyBytes);
        const char* headerTitle = plain.data() + 108;
        const char* bodyTitle = plain.data() + kSlotHeaderBytes;
        ASSERT_STREQ(headerTitle, bodyTitle) << "after kill " << kill;
        ASSERT_EQ(std::string(headerTitle).rfind("kill " + std::to_string(kill) + " ", 0), 0u) << headerTitle;
        ASSERT_TRUE(LoadFromSlot(1)) << "after kill " << kill;
    }
    // Temporary files of interrupted saves are swept when the slots are next read.
    ReadSlotHeaders();
    for (const auto& entry : std::filesystem::directory_iterator(temp / "save"))
        EXPECT_EQ(entry.path().filename(), "savedata.001");
    EXPECT_STRNE(gSlotHeaders[1].date, "");
}
