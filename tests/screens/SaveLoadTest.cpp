/*
 * Saves a game to a slot file, loads it back, and compares bytes, screen state and replayed lines.
 * The fixture fixes the clock and puts fake sound hooks in place, so a slot's content can be
 * predicted byte by byte. Plain and WritePlain carry a slot between its scrambled form on disk and
 * a plain copy that a test can read or damage. A load puts back stage, variables, backlog and
 * sound at once and sets gApp.restartRequested; the saved page is shown again only when the
 * scenario is run once more, so tests check the state between the two runs.
 */
#include "screens/SaveSlots.h"

#include "ScreensFixture.h"
#include "app/SystemHooks.h"
#include "res/Bytes.h"
#include "res/SaveFolder.h"
#include "stage/Stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{

using tLines = std::vector<std::string>;

// Stands in for the system clock. The single-digit hour and minute show the padding: 9 and 5 must
// become "09:05" in the header's date text.
bool FixedClock(sSlotTime& out)
{
    out = {2026, 12, 18, 9, 5, 0x01DB5123456789ABull};
    return true;
}

// A sound block the fake channels fill and what they were handed back.
std::vector<uint8_t> gRestoredSound;
// Writes three names 260 bytes apart and a flag byte at 780. The copy lengths 8, 8 and 9 include
// the terminating zero, so each name ends even if the block was not cleared before.
void FakeSaveSound(uint8_t* block)
{
    std::memcpy(block, "env.ogg", 8);
    std::memcpy(block + 260, "bgm.ogg", 8);
    std::memcpy(block + 520, "chapter1", 9);
    block[780] = 1;
}
// Keeps a copy of the 784 bytes, because the pointer need not stay valid after the call. An empty
// gRestoredSound means that no restore has happened since SetUp.
void FakeRestoreSound(const uint8_t* block)
{
    gRestoredSound.assign(block, block + 784);
}

// Copies the characters without a terminator, so the bytes after them must already be zero. The
// expected file starts out as zeros; a test that changes a used field clears it first.
void Put(std::vector<uint8_t>& file, size_t offset, const char* text)
{
    std::memcpy(file.data() + offset, text, std::strlen(text));
}
void PutInt(std::vector<uint8_t>& file, size_t offset, int32_t value)
{
    WriteLE32(file.data() + offset, static_cast<uint32_t>(value));
}

class cSaveLoad : public cScreensFixture
{
  protected:
    void SetUp() override
    {
        cScreensFixture::SetUp();
        // The date text and the 64-bit time both go into the header, so the byte comparison needs
        // a clock that gives the same answer in every run.
        SetSlotClock(FixedClock);
        gScreenSoundHooks.save = FakeSaveSound;
        gScreenSoundHooks.restore = FakeRestoreSound;
        gRestoredSound.clear();
    }

    // The bytes of slot k, unscrambled: header, then body.
    std::vector<uint8_t> Plain(int slot) const
    {
        const std::string raw = SlotBytes(slot);
        std::vector<uint8_t> file(raw.begin(), raw.end());
        // A file of another length is returned as read, still scrambled, so callers check the size
        // before they look at offsets.
        if (file.size() != kSlotFileBytes) return file;
        // The same call scrambles and unscrambles. Header and body are separate blocks, so each
        // needs its own call, starting at its own first byte.
        ScrambleBlock(file.data(), kSlotHeaderBytes);
        ScrambleBlock(file.data() + kSlotHeaderBytes, kSlotBodyBytes);
        return file;
    }
    // Takes the file by value, so scrambling leaves the caller's copy plain. The whole file is
    // scrambled before the cut to keep bytes, which makes a short file look like a true slot that
    // lost its end; keep must not exceed the file's size.
    void WritePlain(int slot, std::vector<uint8_t> file, size_t keep)
    {
        ScrambleBlock(file.data(), kSlotHeaderBytes);
        ScrambleBlock(file.data() + kSlotHeaderBytes, kSlotBodyBytes);
        WriteSlotBytes(slot, std::string(file.begin(), file.begin() + std::ptrdiff_t(keep)));
    }
};

} // namespace

// Compares a slot with a file built by hand from literal offsets, so a moved field fails here even
// if saving and loading still agree with each other.
TEST_F(cSaveLoad, SlotFileHoldsEveryBlockAtItsPlace)
{
    // The state of a game in a called file, by hand.
    SetChapter("Chapter 1", "Arrival");
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    gRootScript.resumeLine = 7;
    gRootScript.selectValue = 2;
    gRootScript.selectPending = true;
    // The child is the called file: its record must follow that of the root script, so the save
    // has to walk down the chain of contexts.
    gRootScript.child = std::make_unique<cScript>();
    CopyBounded(gRootScript.child->name, 260, "sub.txt");
    gRootScript.child->resumeLine = 3;
    SetPageStartMode(kWindowNovel);
    WriteSolid("bg.png", 800, 600, 10, 20, 30);
    WriteSolid("girl.png", 200, 400, 200, 100, 50);
    ASSERT_TRUE(LoadLayer(0, "bg.png"));
    ASSERT_TRUE(LoadLayer(4, "girl.png"));
    SelectSection(4, 2);
    SetLayerX(4, -35);
    SetLayerY(4, 210);
    SetWindowStyle(3);
    gVariables.locals.values[0] = -1;
    gVariables.locals.values[999] = 123456;
    // The voice is set before the line because AddLine takes it into the new entry; the record
    // expected below holds both.
    mLogBox::SetPendingVoice("chapter1\\v01.ogg");
    mLogBox::AddLine("Aki", "Hello");
    mLogBox::MarkPageStart();

    ASSERT_TRUE(SaveToSlot(7));
    gRootScript.child.reset();

    // The expected file, field by field.
    std::vector<uint8_t> want(kSlotFileBytes, 0);
    // The 64-bit time is stored low half first: 0x01DB5123456789AB gives 0x456789AB at byte 0 and
    // 0x01DB5123 at byte 4.
    WriteLE32(want.data(), 0x456789ABu);
    WriteLE32(want.data() + 4, 0x01DB5123u);
    Put(want, 8, "2026/12/18 09:05");
    Put(want, 108, "Chapter 1");
    Put(want, 208, "Arrival");
    const size_t body = kSlotHeaderBytes;
    Put(want, body + 0, "Chapter 1");
    Put(want, body + 100, "Arrival");
    want[body + 200] = kWindowNovel;
    Put(want, body + 204, "start.txt");
    PutInt(want, body + 204 + 260, 7);
    PutInt(want, body + 204 + 264, 2);
    want[body + 204 + 268] = 1;
    // A context record takes 272 bytes: a 260-byte name, two 4-byte numbers, a flag byte and three
    // bytes of padding. The second record therefore starts at 204 + 272.
    Put(want, body + 204 + 272, "sub.txt");
    PutInt(want, body + 204 + 272 + 260, 3);
    const size_t sound = body + kBodySound;
    Put(want, sound, "env.ogg");
    Put(want, sound + 260, "bgm.ogg");
    Put(want, sound + 520, "chapter1");
    want[sound + 780] = 1;
    const size_t stage = body + kBodyStage;
    Put(want, stage, "bg.png");
    Put(want, stage + 4 * 260, "girl.png");
    // Ten layer names of 260 bytes end at 2600. Three tables of ten 4-byte numbers follow, for
    // section, x and y, each 40 bytes long; layer 4 is 4 * 4 bytes into each.
    PutInt(want, stage + 2600 + 4 * 4, 2);
    PutInt(want, stage + 2640 + 4 * 4, -35);
    PutInt(want, stage + 2680 + 4 * 4, 210);
    // The test sets no tint by hand: these three values are the ones expected along with window
    // style 3.
    PutInt(want, stage + 2720, 0);
    PutInt(want, stage + 2724, -15);
    PutInt(want, stage + 2728, -20);
    PutInt(want, stage + 2732, 3);
    const size_t vars = body + kBodyVariables;
    PutInt(want, vars, -1);
    PutInt(want, vars + 999 * 4, 123456);
    const size_t log = body + kBodyBacklog;
    PutInt(want, log, 1);
    // A backlog record is text, name and voice with tabs between them, in 500 bytes. An unused
    // record still holds its two tabs, so the other 59 are not all zeros.
    Put(want, log + 4, "Hello\tAki\tchapter1\\v01.ogg");
    for (int i = 1; i < 60; ++i)
        Put(want, log + 4 + size_t(i) * 500, "\t\t");

    const std::vector<uint8_t> got = Plain(7);
    ASSERT_EQ(got.size(), kSlotFileBytes);
    // ASSERT stops at the first differing byte and gives its offset, which leads straight to the
    // field.
    for (size_t i = 0; i < kSlotFileBytes; ++i)
        ASSERT_EQ(got[i], want[i]) << "at byte " << i;
    // Stored scrambled, the two blocks each from index 0.
    std::vector<uint8_t> scrambled = want;
    ScrambleBlock(scrambled.data(), kSlotHeaderBytes);
    ScrambleBlock(scrambled.data() + kSlotHeaderBytes, kSlotBodyBytes);
    EXPECT_EQ(SlotBytes(7), std::string(scrambled.begin(), scrambled.end()));
    // The header table has the new header, the screens list it.
    EXPECT_STREQ(gSlotHeaders[7].date, "2026/12/18 09:05");
    EXPECT_STREQ(gSlotHeaders[7].subtitle, "Arrival");
}

TEST_F(cSaveLoad, SlotsOutsideZeroToFiftyTouchNothing)
{
    // With the folder gone, a refused save that still created it would be noticed below.
    std::filesystem::remove_all(temp / "save");
    EXPECT_FALSE(SaveToSlot(-1));
    EXPECT_FALSE(SaveToSlot(51));
    EXPECT_FALSE(LoadFromSlot(-1));
    EXPECT_FALSE(LoadFromSlot(51));
    EXPECT_FALSE(std::filesystem::exists(temp / "save"));
    EXPECT_FALSE(gApp.restartRequested);
}

TEST_F(cSaveLoad, FirstSaveOfAFreshInstallationCreatesTheFolder)
{
    std::filesystem::remove_all(temp / "save");
    ReadSlotHeaders();
    EXPECT_EQ(gSlotHeaders[0].date[0], 0);
    EXPECT_TRUE(QuickSave());
    EXPECT_EQ(SlotBytes(0).size(), kSlotFileBytes);
    EXPECT_STREQ(gSlotHeaders[0].date, "2026/12/18 09:05");
    // No temporary file is left beside it.
    int files = 0;
    // is_regular_file adds 1 or 0, so a temporary file left in the folder would raise the count to
    // 2.
    for (const auto& entry : std::filesystem::directory_iterator(temp / "save"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(cSaveLoad, AFailedWriteKeepsTheOldSlotAndItsHeader)
{
    ASSERT_TRUE(SaveToSlot(2));
    const std::string before = SlotBytes(2);
    const sSlotHeader header = gSlotHeaders[2];
    // A save folder that cannot be made: a file stands where its parent folder would be.
    temp.Write("blocker", "");
    // No folder can be created below a regular file, so this save fails whatever rights the test
    // runs with.
    SetSaveFolder((temp / "blocker/save").c_str());
    SetChapter("Later", "");
    EXPECT_FALSE(SaveToSlot(2));
    SetSaveFolder((temp / "save").c_str());
    EXPECT_EQ(SlotBytes(2), before);
    // The header in memory must match the file that was kept. If it were updated before the write
    // succeeded, the slot list would show "Later" for the old game.
    EXPECT_EQ(std::memcmp(&gSlotHeaders[2], &header, sizeof header), 0);
    EXPECT_NE(Log().find("savedata.002"), std::string::npos);
    // The reader is told in a message box, once, naming the file; a save that works says nothing.
    ASSERT_EQ(backend.errorMessages.size(), 1u);
    EXPECT_NE(backend.errorMessages[0].find("blocker/save/savedata.002"), std::string::npos);
    EXPECT_TRUE(SaveToSlot(2));
    EXPECT_EQ(backend.errorMessages.size(), 1u);
}

TEST_F(cSaveLoad, SaveThenLoadReplaysTheSamePageWithItsState)
{
    WriteSolid("bg.png", 800, 600, 10, 20, 30);
    WriteSolid("girl.png", 200, 400, 200, 100, 50);
    temp.Write("data/flags.txt", "L3=count\r\n");
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    Script("start.txt",
           {".chapter One Beginning", ".img 0 bg.png", ".img 4 girl.png", ".filter night", "?count=5",
            "first", ".voice v2.ogg", "Aki:second", "?count=9", ".img 4", ".filter", "third", "fourth"});
    // The load comes as the reader's action while "third" is shown, as from the menu.
    static int loads;
    // A static keeps its value when the test is repeated in one process, so the count starts again
    // here.
    loads = 0;
    // Only the first call loads. The replay shows "third" again, and a second load there would
    // repeat the page without end.
    gSystemHooks.runLoadScreen = [] { return loads++ == 0 && LoadFromSlot(4); };
    static mPlatform::cHeadlessBackend* events;
    // The lambda below captures nothing, so it reaches the fixture's backend through this static
    // pointer.
    events = &backend;
    gOnScreensLine = [](const std::string& line)
    {
        if (line == "Aki:second") SaveToSlot(4);
        if (line != "third" || loads != 0) return;
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MenuItem;
        ev.value = ActionLoadScreen;
        // The event is due 20 ms later, when this callback has returned and the page is waiting
        // for the reader.
        events->InjectAt(events->GetTicks() + 20, ev);
    };
    ASSERT_TRUE(RunClicking());
    EXPECT_TRUE(gApp.restartRequested);
    // Loading changed the stage, variables and backlog at once.
    EXPECT_STREQ(gStage.layers[4].name, "girl.png");
    EXPECT_EQ(StageWindowStyle(), 2);
    EXPECT_EQ(gStage.tint[0], -22);
    EXPECT_EQ(gVariables.locals.values[3], 5);
    // Two lines had been shown at the save, but the position goes back to the start of the page,
    // after "first". The replay then adds "Aki:second" itself and it is not listed twice.
    EXPECT_EQ(mLogBox::WritePosition(), 1);
    EXPECT_EQ(gRestoredSound.size(), 784u);

    ClearRecordedTextLines();
    // Emptied so that the titles checked after the run cannot be left over from the first one.
    SetChapter("", "");
    ASSERT_TRUE(RunClicking());
    EXPECT_EQ(RecordedTextLines(), (tLines{"Aki:second", "third", "fourth"}));
    EXPECT_STREQ(gScript.chapterTitle, "One");
    EXPECT_STREQ(gScript.chapterSubtitle, "Beginning");
    // The replayed page took its own backlog entry again: first, second, third, fourth.
    mLogBox::cLogNode entry;
    // Get counts back from the newest entry, which is 1: of four lines, "second" is the third from
    // the end.
    mLogBox::Get(3, entry);
    EXPECT_EQ(entry.text, "second");
    EXPECT_EQ(entry.name, "Aki");
    mLogBox::Get(4, entry);
    EXPECT_EQ(entry.text, "first");
    EXPECT_EQ(mLogBox::WritePosition(), 4);
}

TEST_F(cSaveLoad, ShortFileOfAtMost512BytesRestartsFromStart)
{
    Script("start.txt", {"opening"});
    SetChapter("Ch", "Sub");
    WriteSolid("bg.png", 800, 600, 10, 20, 30);
    ASSERT_TRUE(LoadLayer(0, "bg.png"));
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    ASSERT_TRUE(SaveToSlot(5));
    // The slot was saved with a chapter, a background and a script name, so the empty values
    // checked below show that the load cleared them.
    WriteSlotBytes(5, SlotBytes(5).substr(0, 512));

    ASSERT_TRUE(LoadFromSlot(5));
    EXPECT_EQ(gStage.layers[0].name[0], 0);
    ASSERT_EQ(gRestoredSound.size(), 784u);
    EXPECT_EQ(gRestoredSound[0], 0);   // no environment sound
    EXPECT_EQ(gRestoredSound[260], 0); // no music
    // Puts the root context back to its initial state, so the run begins at the opening of the
    // script.
    ResetContext(gRootScript);
    ASSERT_TRUE(RunSkipping());
    EXPECT_EQ(RecordedTextLines(), (tLines{"opening"}));
    EXPECT_STREQ(gScript.chapterTitle, "");
}

TEST_F(cSaveLoad, DamagedSlotFilesLoadOrAreRefusedWithinTheirBounds)
{
    Script("start.txt", {"a", "b"});
    backend.frameLimit = 2000;
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    mLogBox::AddLine("", "line");
    ASSERT_TRUE(SaveToSlot(1));
    ResetContext(gRootScript);
    const std::vector<uint8_t> good = Plain(1);

    struct sCase
    {
        std::string what;
        std::vector<uint8_t> plain;
        size_t keep;
        bool loads;
    };
    std::vector<sCase> cases;
    // The cuts fall at an empty file, inside the header, at the start of each block and one byte
    // before the end. Each of these short files must still load.
    for (size_t cut : {size_t(0), size_t(1), kSlotHeaderBytes, kSlotHeaderBytes + kBodySound,
                       kSlotHeaderBytes + kBodyStage, kSlotHeaderBytes + kBodyVariables,
                       kSlotHeaderBytes + kBodyBacklog, kSlotFileBytes - 1})
        cases.push_back({"cut at " + std::to_string(cut), good, cut, true});
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<uint8_t> noise(kSlotFileBytes);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    cases.push_back({"random bytes", noise, kSlotFileBytes, false});
    std::vector<uint8_t> unterminated = good;
    // 200 bytes cover both 100-byte chapter texts, which leaves neither with a terminator. The
    // 30000 bytes further down do the same to all 60 backlog records of 500 bytes.
    std::memset(unterminated.data() + kSlotHeaderBytes, 'x', 200);
    for (size_t field : {kBodySound, kBodySound + 260, kBodySound + 520, kBodyStage, kBodyStage + 9 * 260})
        std::memset(unterminated.data() + kSlotHeaderBytes + field, 'y', 260);
    std::memset(unterminated.data() + kSlotHeaderBytes + kBodyBacklog + 4, 'z', 30000);
    PutInt(unterminated, kSlotHeaderBytes + kBodyStage + 2640, INT32_MAX);
    PutInt(unterminated, kSlotHeaderBytes + kBodyStage + 2720, INT32_MIN);
    // A page mode of 250 and the largest possible resume line must not stop the load: this case is
    // expected to succeed and show text.
    unterminated[kSlotHeaderBytes + 200] = 250;
    PutInt(unterminated, kSlotHeaderBytes + 204 + 260, INT32_MAX);
    cases.push_back({"unterminated texts and extreme values", unterminated, kSlotFileBytes, true});
    for (const char* name : {"../start.txt", "..\\..\\start.txt", "/etc/passwd", "c:\\start.txt"})
    {
        std::vector<uint8_t> climbing = good;
        // The whole name field is cleared first, since Put adds no terminator and the rest of
        // "start.txt" could stay behind a shorter name.
        std::memset(climbing.data() + kSlotHeaderBytes + 204, 0, 260);
        Put(climbing, kSlotHeaderBytes + 204, name);
        cases.push_back({std::string("script ") + name, climbing, kSlotFileBytes, false});
    }

    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WritePlain(9, c.plain, c.keep);
        // The flag stays set after a case that loaded, so it is cleared before each load to show
        // what this one did.
        gApp.restartRequested = false;
        const bool loaded = LoadFromSlot(9);
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(gApp.restartRequested, c.loads);
        if (!loaded) continue;
        // A layer name has 260 bytes, so at most 259 characters and the terminator. Layer 9 is the
        // last one, where a missing terminator would run on into the section numbers.
        EXPECT_LE(std::strlen(gStage.layers[9].name), 259u);
        EXPECT_GE(gStage.tint[0], -255);
        ClearRecordedTextLines();
        EXPECT_TRUE(RunSkipping());
        EXPECT_FALSE(RecordedTextLines().empty());
    }
    EXPECT_NE(Log().find("savedata.009"), std::string::npos);
    // A slot that does not exist is reported and changes nothing.
    gApp.restartRequested = false;
    EXPECT_FALSE(LoadFromSlot(30));
    EXPECT_FALSE(gApp.restartRequested);
}

// Every text field of a slot file ends in zeros after its terminator, whatever longer text the
// field held before: a layer cleared by a background, a shorter chapter, sound or script name.
TEST_F(cSaveLoad, EveryTextFieldIsZeroAfterItsTerminator)
{
    // The fakes always write the same names, so the channels' own hooks are used here: they hold
    // the names that the script replaces.
    gScreenSoundHooks = kChannelSoundHooks;
    WriteSolid("ch_girl.png", 200, 400, 200, 100, 50);
    WriteSolid("bg_street.png", 800, 600, 10, 20, 30);
    WriteSolid("b.png", 800, 600, 10, 20, 30);
    // Each long name is set first and a shorter one follows in the same field, so leftover
    // characters would stand after the new terminator. Layer 3 is emptied by the new background
    // instead.
    Script("start.txt",
           {".chapter A_long_chapter_title A_long_subtitle", ".env long_environment_name.ogg",
            ".bgm long_music_name.ogg", ".voice \\long_voice_folder", "Long line of text",
            ".img 3 ch_girl.png", ".img 0 bg_street.png", ".img 1 ch_girl.png", ".img 1 b.png",
            ".chapter B C", ".env e.ogg", ".bgm m.ogg", ".voice \\v", ".call sub_with_a_long_name.txt"});
    // The called file goes on to s.txt by .load, which puts a short name where the long one stood
    // in the same context record.
    Script("sub_with_a_long_name.txt", {".load s.txt"});
    Script("s.txt", {"Line"});
    gOnScreensLine = [](const std::string& line)
    {
        if (line != "Line") return;
        EXPECT_TRUE(SaveToSlot(0));
        gInput.quit = true;
    };
    RunClicking();
    const std::vector<uint8_t> file = Plain(0);
    ASSERT_EQ(file.size(), kSlotFileBytes);
    struct sField
    {
        size_t offset, bytes, count;
    };
    const size_t body = kSlotHeaderBytes;
    const sField kFields[] = {
        {8, 100, 3},                        // date, chapter title, subtitle
        {body, 100, 2},                     // chapter texts
        {body + 204, 272, 16},              // context names, one per record
        {body + kBodySound, 260, 3},        // environment, music, voice folder
        {body + kBodyStage, 260, 10},       // layer names
        {body + kBodyBacklog + 4, 500, 60}, // backlog records
    };
    int fields = 0;
    for (const sField& f : kFields)
        for (size_t k = 0; k < f.count; ++k)
        {
            const size_t start = f.offset + k * f.bytes;
            // In a 272-byte context record only the first 260 bytes are text; the numbers behind
            // them may be other than zero.
            const size_t text = f.bytes == 272 ? 260 : f.bytes;
            const uint8_t* p = file.data() + start;
            // strnlen returns the full width when there is no zero in the field, so the next check
            // also catches a missing terminator.
            const size_t end = strnlen(reinterpret_cast<const char*>(p), text);
            ASSERT_LT(end, text) << "at " << start;
            for (size_t i = end; i < text; ++i)
                ASSERT_EQ(p[i], 0) << "field at " << start << ", byte " << i;
            ++fields;
        }
    // 3 + 2 + 16 + 3 + 10 + 60 = 94, which proves that no field was passed over.
    EXPECT_EQ(fields, 94);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + body + kBodyStage + 3 * 260), "");
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + body + kBodyStage + 260), "b.png");
}

// A "filter" reaches the characters already on the stage: the page then looks the same played
// and restored, for a plain picture and for one a definition's section brought in.
TEST_F(cSaveLoad, FilterTintsTheLayersShownAndTheRestoreGivesTheSamePicture)
{
    WriteSolid("bg.png", 800, 600, 100, 100, 100);
    WriteSolid("ch.png", 200, 400, 120, 130, 140);
    temp.Write("data/anime/girl.img", "Base=ch.png\r\n");
    // Layers 3 and 1 are shown before the filter and layer 5 after it, so layer 5 gives the colour
    // that layer 3 must match.
    Script("start.txt",
           {".img 0 bg.png", ".img 3 ch.png", ".img 1 girl.img", ".filter night", ".img 5 ch.png", "Line"});
    std::vector<uint8_t> page(kSlotBodyBytes);
    gOnScreensLine = [&](const std::string&)
    {
        CaptureGameBody(page.data());
        gInput.quit = true;
    };
    RunClicking();
    auto pixel = [](int32_t layer)
    {
        // Gives the first three bytes of the picture, in the order blue, green, red: ch.png with
        // 120, 130, 140 reads as 140, 130, 120 when untinted. A layer without pixels gives an
        // empty vector.
        const sImageHeader& h = gStage.layers[layer].base.header;
        return h.pixels ? std::vector<uint8_t>(h.pixels, h.pixels + 3) : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> later = pixel(5);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_NE(later, (std::vector<uint8_t>{140, 130, 120})) << "the night tint";
    EXPECT_EQ(pixel(3), later) << "shown before the filter, tinted as one loaded after it";
    const std::vector<uint8_t> definition = pixel(1);
    EXPECT_NE(definition, (std::vector<uint8_t>{140, 130, 120}));
    EXPECT_EQ(pixel(0), (std::vector<uint8_t>{100, 100, 100})) << "the background keeps its colours";

    // Restoring loads the pictures again and tints them from the saved state. A tint left out or
    // applied twice would give another pixel than the page as it was played.
    ApplyGameBody(page.data());
    EXPECT_EQ(pixel(3), later);
    EXPECT_EQ(pixel(5), later);
    EXPECT_EQ(pixel(1), definition);
}
