// Opens beneath a folder, with openat2 and the way of kernels without it alike.
#include "platform/Files.h"
#include "platform/posix/Beneath.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

// Builds a folder tree of plain files, symbolic links and a FIFO, then opens paths beneath its
// data folder and compares each result with a table. The whole table runs twice, first with the
// fallback switched off and then with it on, so both ways must give the same answers. A link is
// judged by where it ends, not by its being a link.
TEST(ConfinedFiles, LinksReachOnlyInsideTheFolderAndOnlyRegularFilesOpen)
{
    namespace fs = std::filesystem;
    cTempDir temp;
    temp.Write("data/img/a.png", "inside");
    temp.Write("data2/b.png", "neighbour"); // a folder whose name starts like the data folder's
    temp.Write("secret.txt", "secret");
    // Link targets count from the link's own folder: from data/img, ".." is data, so this one ends
    // at data/img/a.png and never leaves.
    fs::create_symlink("../img/a.png", temp / "data/img/up-and-back.png");
    fs::create_symlink("a.png", temp / "data/img/beside.png");
    fs::create_symlink("../../secret.txt", temp / "data/img/relative-out.png");
    fs::create_symlink(temp / "secret.txt", temp / "data/img/absolute-out.png");
    fs::create_symlink("../../data2/b.png", temp / "data/img/neighbour.png");
    fs::create_symlink("/proc/self/root/etc/hostname", temp / "data/img/magic.png");
    fs::create_directory_symlink(temp / "data2", temp / "data/linked");
    // With no writer, a plain blocking open of a FIFO for reading would wait forever, so a wrong
    // open can hang here instead of failing.
    ASSERT_EQ(mkfifo((temp / "data/img/fifo.png").c_str(), 0600), 0);

    using mPlatform::eBeneath;
    const struct
    {
        const char* relative;
        eBeneath result;
    } cases[] = {
        {"img/a.png", eBeneath::Opened},
        {"img/up-and-back.png", eBeneath::Opened},
        {"img/beside.png", eBeneath::Opened},
        {"img/relative-out.png", eBeneath::Outside},
        {"img/absolute-out.png", eBeneath::Outside},
        {"img/neighbour.png", eBeneath::Outside},
        {"img/magic.png", eBeneath::Outside},
        {"linked/b.png", eBeneath::Outside},
        {"../secret.txt", eBeneath::Outside},
        {"img/../../secret.txt", eBeneath::Outside},
        {"/etc/hostname", eBeneath::Outside},
        {"img/fifo.png", eBeneath::NotRegular},
        {"img", eBeneath::NotRegular},
        {"img/missing.png", eBeneath::Missing},
    };
    for (bool fallback : {false, true})
    {
        mPlatform::UseOpenBeneathFallback(fallback);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.relative) + (fallback ? " (without openat2)" : ""));
            // A new object for each case, so IsOpen below tells of this open alone.
            mPlatform::cReadFile file;
            EXPECT_EQ(file.OpenBeneath((temp / "data").c_str(), c.relative), c.result);
            EXPECT_EQ(file.IsOpen(), c.result == eBeneath::Opened);
        }
    }
    // The switch outlives the test, so it is put back for tests that run later in this process.
    mPlatform::UseOpenBeneathFallback(false);
}
