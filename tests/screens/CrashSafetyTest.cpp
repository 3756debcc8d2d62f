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

// Saves slot 1 over and over, each round with its own chapter title, until killed.
[[noreturn]] void SaveForever()
{
    for (uint32_t round = 0;; ++round)
    {
        const std::string title = "round " + std::to_string(round);
        SetChapter(title.c_str(), title.c_str());
        SaveToSlot(1);
    }
}

} // namespace

TEST_F(cCrashSafety, SlotKilledMidSaveStillLoads)
{
    temp.Write("data/script/start.txt", "line\r\n");
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    ASSERT_TRUE(SaveToSlot(1));

    std::mt19937 random(20261218);
    int newSaves = 0;
    std::string lastTitle;
    for (int kill = 0; kill < 200; ++kill)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever();
        ::usleep(200 + random() % 3000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The header and the body belong to the same save, and the slot loads.
        const std::string raw = temp.Read("save/savedata.001");
        ASSERT_EQ(raw.size(), kSlotFileBytes) << "after kill " << kill;
        std::string plain = raw;
        ScrambleBlock(plain.data(), kSlotHeaderBytes);
        ScrambleBlock(plain.data() + kSlotHeaderBytes, kSlotBodyBytes);
        const char* headerTitle = plain.data() + 108;
        const char* bodyTitle = plain.data() + kSlotHeaderBytes;
        ASSERT_STREQ(headerTitle, bodyTitle) << "after kill " << kill;
        newSaves += lastTitle != headerTitle;
        lastTitle = headerTitle;
        ASSERT_TRUE(LoadFromSlot(1)) << "after kill " << kill;
    }
    // The kills came both between saves and in the middle of them.
    EXPECT_GT(newSaves, 20);
    // Temporary files of interrupted saves are swept when the slots are next read.
    ReadSlotHeaders();
    for (const auto& entry : std::filesystem::directory_iterator(temp / "save"))
        EXPECT_EQ(entry.path().filename(), "savedata.001");
    EXPECT_STRNE(gSlotHeaders[1].date, "");
}
