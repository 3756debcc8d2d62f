/*
 * Checks how variables get their names from a definition file, how reads and writes find a slot,
 * and how values reach the save folder. Loading definitions also fills the globals from
 * flagdata.000 and the file flags from flagdata.001, so tests set values in those tables after
 * Define. Locals have no flag file and travel as a block of bytes instead. The tests look straight
 * into the shared gVariables, and read the files back to see what was really written.
 */
#include "script/Variables.h"

#include "ScriptFixture.h"

#include <cstring>
#include <functional>
#include <unistd.h>

namespace
{

// Adds raw access to the flag files, so that a test can plant one before a load or compare it with
// the tables afterwards.
class cVariables : public cScriptFixture
{
  protected:
    // The values of a flag file of the save folder, read back as the engine reads them.
    std::vector<int32_t> FlagFile(const char* name)
    {
        std::vector<uint8_t> bytes(kVariableBlockBytes, 0);
        // An empty result means that the file could not be read; otherwise there is one value for
        // each slot.
        if (!ReadSaveFolderFile(name, bytes.data(), kVariableBlockBytes)) return {};
        std::vector<int32_t> values(kVariableSlots);
        memcpy(values.data(), bytes.data(), kVariableBlockBytes);
        return values;
    }
    // The size in bytes is separate from the values so that a test can make a file shorter than a
    // table or longer. The smaller of the two sizes is copied, and the rest of a longer block
    // stays zero.
    void WriteFlagFile(const char* name, const std::vector<int32_t>& values, size_t bytes)
    {
        std::vector<uint8_t> block(bytes, 0);
        memcpy(block.data(), values.data(), std::min(bytes, values.size() * 4));
        WriteSaveFolderFile(name, block.data(), static_cast<uint32_t>(block.size()));
    }
};

} // namespace

TEST_F(cVariables, LowestSlotWinsAndLocalsComeFirst)
{
    ASSERT_TRUE(Define("L5=X\rG2=X\rL7=Y\rG7=Y\rF7=Y\r"));
    // X is in L5 and G2, and the lower slot number wins even against a local, giving 20. Y is in
    // slot 7 of all three tables, where the local comes first, giving 70.
    gVariables.locals.values[5] = 50;
    gVariables.globals.values[2] = 20;
    gVariables.locals.values[7] = 70;
    gVariables.globals.values[7] = 71;
    EXPECT_EQ(GetVariable("X"), 20);
    EXPECT_EQ(GetVariable("Y"), 70);

    // A write picks the slot by the same rule as a read, so L5 keeps its 50, and a changed global
    // goes to flagdata.000 at once.
    SetVariable("X", 9);
    EXPECT_EQ(gVariables.globals.values[2], 9);
    EXPECT_EQ(gVariables.locals.values[5], 50);
    std::vector<int32_t> g = FlagFile("flagdata.000");
    ASSERT_EQ(g.size(), 1000u);
    EXPECT_EQ(g[2], 9);
}

TEST_F(cVariables, DefinitionLinesAreTakenByteForByte)
{
    // A line ends at CR, and an LF right after it is dropped. A lone LF stays part of the name, so
    // L6 swallows the L7 line, and a last line without CR defines nothing. Slots run from 0 to
    // 999, which rules out L1000.
    ASSERT_TRUE(Define("L1 = a\r\n"
                       "g3=lower\r"
                       "L1000=big\r"
                       "L-1=neg\r"
                       "; comment\r\n"
                       "\r\n"
                       "Lx=zero\r"
                       "G4=first\rG4=second\r"
                       "F5=a=b\r"
                       "L6=lf\nL7=inside\r"
                       "L8=unterminated"));
    EXPECT_EQ(gVariables.locals.names[1], " a");
    EXPECT_EQ(gVariables.globals.names[3], "");
    EXPECT_EQ(gVariables.locals.names[0], "zero"); // no digits read as slot 0
    EXPECT_EQ(gVariables.globals.names[4], "second");
    EXPECT_EQ(gVariables.fileFlags.names[5], "a=b");
    EXPECT_EQ(gVariables.locals.names[6], "lf\nL7=inside");
    EXPECT_EQ(gVariables.locals.names[7], "");
    EXPECT_EQ(gVariables.locals.names[8], "");
    // All the tables are searched, since a refused line could have landed in some other slot.
    for (sVariableTable* t : {&gVariables.locals, &gVariables.globals, &gVariables.fileFlags})
        for (const std::string& n : t->names)
            EXPECT_TRUE(n != "big" && n != "neg" && n != "lower");

    // The space after "=" belongs to the name, so "a" without it is undefined and reads as 0.
    EXPECT_EQ(GetVariable("a"), 0);
    EXPECT_NE(Log().find(UndefinedRead("a")), std::string::npos);
}

TEST_F(cVariables, RedefinedSlotsAndReloadsForgetTheOldNames)
{
    // A second line for a slot replaces its name, so "old" is no longer found although the slot
    // still holds 11.
    ASSERT_TRUE(Define("L1=old\rL1=new\rG2=gone\rL3=dup\rL4=dup\r"));
    gVariables.locals.values[1] = 11;
    gVariables.locals.values[3] = 33;
    EXPECT_EQ(GetVariable("new"), 11);
    EXPECT_EQ(GetVariable("dup"), 33) << "a name twice in a table: the lower slot";
    EXPECT_EQ(GetVariable("old"), 0);
    EXPECT_NE(Log().find(UndefinedRead("old")), std::string::npos);

    // A new load clears the names of all tables, also in slots that the new definitions do not
    // mention.
    ASSERT_TRUE(Define("L5=fresh\r"));
    EXPECT_EQ(gVariables.locals.names[1], "");
    EXPECT_EQ(gVariables.globals.names[2], "");
    EXPECT_EQ(GetVariable("gone"), 0);
    EXPECT_NE(Log().find(UndefinedRead("gone")), std::string::npos);
    gVariables.locals.values[5] = 55;
    EXPECT_EQ(GetVariable("fresh"), 55);
}

TEST_F(cVariables, MissingDefinitionsLeaveEveryNameUndefined)
{
    // The file holds 7 in slot 0, so a load that read it in spite of the missing definitions would
    // show.
    WriteFlagFile("flagdata.000", {7, 7}, 8);
    EXPECT_FALSE(LoadVariableDefinitions("flags.txt"));
    EXPECT_EQ(gVariables.globals.values[0], 0); // flag files are not read
    // An empty definition file fails just like a missing one.
    Flags("");
    EXPECT_FALSE(LoadVariableDefinitions("flags.txt"));
}

TEST_F(cVariables, FlagFilesFillWhatTheyHold)
{
    WriteFlagFile("flagdata.000", {11, 12}, 8); // short: two values
    // Of these 1250 values the first 1000 fit; the 99 in slot 999 shows that the table is filled
    // to its last slot.
    std::vector<int32_t> many(1250, 3);
    many[999] = 99;
    WriteFlagFile("flagdata.001", many, many.size() * 4); // longer than a table
    // The short file says nothing about slot 5, and the load must set it to 0 rather than leave
    // the 5.
    gVariables.globals.values[5] = 5;
    ASSERT_TRUE(Define("G0=A\r"));
    EXPECT_EQ(gVariables.globals.values[0], 11);
    EXPECT_EQ(gVariables.globals.values[1], 12);
    EXPECT_EQ(gVariables.globals.values[5], 0);
    EXPECT_EQ(gVariables.fileFlags.values[0], 3);
    EXPECT_EQ(gVariables.fileFlags.values[999], 99);
}

TEST_F(cVariables, FileFlagsAreSetByTheEngineOnly)
{
    ASSERT_TRUE(Define("F3=F3\rF4=bg_sky\r"));
    cScript context;
    char line[] = "F3=1";
    // The result is true because the line is a well-formed assignment; the refused write shows
    // only in the log, as an undefined name.
    EXPECT_TRUE(ExecuteAssignment(context, line));
    EXPECT_EQ(gVariables.fileFlags.values[3], 0);
    EXPECT_NE(Log().find(UndefinedWrite("F3")), std::string::npos);

    MarkFileSeen("bg_sky");
    EXPECT_EQ(gVariables.fileFlags.values[4], 1);
    std::vector<int32_t> f = FlagFile("flagdata.001");
    ASSERT_EQ(f.size(), 1000u);
    EXPECT_EQ(f[4], 1);

    // Seen again: the file is written again, the value stays 1.
    std::filesystem::remove(temp / "save/flagdata.001");
    MarkFileSeen("bg_sky");
    EXPECT_EQ(FlagFile("flagdata.001")[4], 1);

    // With the file gone, its absence below proves that neither a name in other case nor an empty
    // one causes a write.
    std::filesystem::remove(temp / "save/flagdata.001");
    MarkFileSeen("BG_SKY");
    MarkFileSeen("");
    EXPECT_FALSE(temp.Exists("save/flagdata.001"));
}

TEST_F(cVariables, AssignmentLines)
{
    ASSERT_TRUE(Define("L0=a\rL1=b\rG2=g\r"));
    cScript context;
    struct sCase
    {
        std::string text;
        bool ok;
    };
    const std::string name250(250, 'n');
    const std::string name251(251, 'n');
    // False means that the line is not an assignment: it has no "=", or its name is longer than
    // 250 characters. An undefined name still gives true. Further "=" signs and blanks after the
    // first "=" are passed over, so g becomes 4.
    const sCase cases[] =
        {
            {"a=5", true},          {" \tb = 2*3", true}, {"g ==\t= 4", true},
            {"a", false},           {"a 5", false},       {name251 + "=1", false},
            {name250 + "=1", true}, {"x y=7", true}, // name x, expression after the first "="
        };
    for (const sCase& c : cases)
    {
        // ExecuteAssignment takes a writable buffer, so each case hands it a copy.
        std::string text = c.text;
        EXPECT_EQ(ExecuteAssignment(context, text.data()), c.ok) << c.text;
    }
    EXPECT_EQ(GetVariable("a"), 5);
    EXPECT_EQ(GetVariable("b"), 6);
    EXPECT_EQ(GetVariable("g"), 4);
    EXPECT_EQ(FlagFile("flagdata.000")[2], 4);
    EXPECT_NE(Log().find(UndefinedWrite(name250)), std::string::npos);
    EXPECT_NE(Log().find(UndefinedWrite("x")), std::string::npos);
}

TEST_F(cVariables, LocalsTravelAsLittleEndianBlock)
{
    // The lowest byte, 0x04, comes first. Slot 999 starts at byte 999 * 4 = 3996.
    gVariables.locals.values[0] = 0x01020304;
    gVariables.locals.values[999] = -1;
    uint8_t block[kVariableBlockBytes];
    SaveLocalVariables(block);
    EXPECT_EQ(block[0], 0x04);
    EXPECT_EQ(block[3], 0x01);
    EXPECT_EQ(block[3996], 0xFF);
    // Clearing in between makes sure that the values checked below come from the block.
    ResetLocals();
    EXPECT_EQ(gVariables.locals.values[0], 0);
    LoadLocalVariables(block);
    EXPECT_EQ(gVariables.locals.values[0], 0x01020304);
    EXPECT_EQ(gVariables.locals.values[999], -1);
}

TEST_F(cVariables, FlagFileThatExistsButCannotBeReadIsNeverOverwritten)
{
    struct sCase
    {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        bool needsNonRoot;
    };
    const sCase cases[] = {
        // A link to a file on a drive that is not there now.
        {"dangling link",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("gone/flags", p); }, false},
        {"no read permission",
         [this](const std::filesystem::path& p)
         {
             WriteFlagFile("flagdata.000", {7, 8}, 8);
             std::filesystem::permissions(p, std::filesystem::perms::none);
         },
         true},
    };
    for (const sCase& c : cases)
    {
        if (c.needsNonRoot && geteuid() == 0) continue; // root reads it anyway
        const std::filesystem::path file = temp / "save/flagdata.000";
        // This removes a link itself, not its target, and frees the path for the next case, as a
        // symlink cannot be created over an existing entry.
        std::filesystem::remove(file);
        // Otherwise the message of the case before could satisfy the log check below.
        std::filesystem::remove(temp / "debug.txt");
        c.make(file);
        // symlink_status describes the link itself; following a dangling link would only report
        // that nothing is there.
        const auto before = std::filesystem::symlink_status(file);

        ResetVariables();
        // The load succeeds even though one flag file cannot be read.
        ASSERT_TRUE(Define("G0=progress\r\nF0=start.txt\r\n")) << c.what;
        SetVariable("progress", 5);
        MarkFileSeen("start.txt");
        // The value lives in memory; the file is exactly as it was, and says why.
        EXPECT_EQ(GetVariable("progress"), 5) << c.what;
        const auto after = std::filesystem::symlink_status(file);
        // A file written in place of the link would show as a regular file, and one replacing the
        // locked file would most likely have other permissions.
        EXPECT_EQ(after.type(), before.type()) << c.what;
        EXPECT_EQ(after.permissions(), before.permissions()) << c.what;
        // フラグファイル『flagdata.000』を読めないので書き込みません
        EXPECT_NE(Log().find("\x83t\x83\x89\x83O\x83t\x83@\x83"
                             "C\x83\x8B\x81wflagdata.000\x81x"),
                  std::string::npos)
            << c.what;
        // The other flag file was readable (missing) and is written as usual.
        EXPECT_EQ(FlagFile("flagdata.001").at(0), 1) << c.what;
    }
}

TEST_F(cVariables, MarkedUtf8DefinitionsAreReadAsShiftJisWithLfLineEnds)
{
    // The three leading bytes mark the text as UTF-8, and with them a lone LF does end a line,
    // unlike in unmarked definitions.
    ASSERT_TRUE(Define("\xEF\xBB\xBF"
                       "L0=場所\nG1=x\r\nL2=雪☃\nL3=last"));
    EXPECT_EQ(gVariables.locals.names[0], "\x8F\xEA\x8F\x8A"); // 場所
    EXPECT_EQ(gVariables.globals.names[1], "x");
    EXPECT_EQ(gVariables.locals.names[2], "\x90\xE1\x81\x48"); // 雪？
    EXPECT_EQ(gVariables.locals.names[3], "");                 // as before: a last line needs its end
    EXPECT_NE(Log().find("flags.txt:3: "), std::string::npos) << Log();
}
