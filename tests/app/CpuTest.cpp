/*
 * Checks how the program identifies and names a processor, using a made-up one whose answers the
 * tests choose. The shared state is the global fake: FakeSupported and FakeQuery read it, Install
 * hands these two to SetCpuidSource, and gCpu, QueryCpu, HasMmx and CpuName are then checked. A
 * test must fill fake before Install, because the record is read right after it; Name installs
 * again by itself. The last test drops the made-up source and asks the real machine.
 */
#include "app/Cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// A processor described by what CPUID would answer. It answers every leaf, so that the
// range rule of QueryCpu is what keeps unlisted leaves out.
struct sFakeCpu
{
    bool supported = true;
    uint32_t maxBasic = 2;
    uint32_t maxExtended = 0x80000004u;
    const char* vendor = "GenuineIntel";
    uint32_t family = 0;
    uint32_t model = 0;
    uint32_t brandIndex = 0;
    uint32_t edx1 = 0;
    uint8_t descriptors[16] = {};
    char brand[48] = {}; // not terminated when full
};

sFakeCpu fake;

bool FakeSupported()
{
    return fake.supported;
}

bool FakeQuery(uint32_t leaf, uint32_t regs[4])
{
    // A case may set only some registers, as leaf 0x80000000 sets just the first, so the rest must
    // read as zero.
    std::memset(regs, 0, 16);
    switch (leaf)
    {
    case 0:
        regs[0] = fake.maxBasic;
        // CPUID gives the vendor text in the order EBX, EDX, ECX, hence indexes 1, 3, 2: "Genu",
        // "ineI", "ntel".
        std::memcpy(&regs[1], fake.vendor, 4);
        std::memcpy(&regs[3], fake.vendor + 4, 4);
        std::memcpy(&regs[2], fake.vendor + 8, 4);
        break;
    case 1:
        // Family and model must each stay below 16 to fit their four bits. Family 6, model 7 gives
        // 0x673.
        regs[0] = (fake.family << 8) | (fake.model << 4) | 0x3; // stepping 3
        // The index is the low byte. The fixed bits above it make index 8 arrive as 0x00010808, so
        // a reader that doesn't mask the register gets a wrong index.
        regs[1] = 0x00010800u | fake.brandIndex;
        regs[3] = fake.edx1;
        break;
    case 2:
        // The sixteen bytes fill EAX, EBX, ECX and EDX in turn, so descriptors[9] is the second
        // byte of ECX.
        std::memcpy(regs, fake.descriptors, 16);
        break;
    case 0x80000000u:
        regs[0] = fake.maxExtended;
        break;
    case 0x80000002u:
    case 0x80000003u:
    case 0x80000004u:
        // Each leaf carries 16 of the 48 bytes: 0x80000003 copies bytes 16 to 31.
        std::memcpy(regs, fake.brand + 16 * (leaf - 0x80000002u), 16);
        break;
    default:
        // Junk rather than zeros, so that code using a leaf it should have refused gets values
        // that show up in the results.
        regs[0] = regs[1] = regs[2] = regs[3] = 0xDEADBEEFu;
        break;
    }
    return true;
}

class CpuIdentification : public ::testing::Test
{
  protected:
    // A fresh processor for each test, as fake is global and would keep the last test's values.
    void SetUp() override { fake = sFakeCpu{}; }

    static void Install()
    {
        // Static, because calls made after Install returns may still go through this address.
        static const sCpuidSource source = {FakeSupported, FakeQuery};
        SetCpuidSource(&source);
    }

    // strncpy fills the rest with zeros, so a short text set over a full one leaves nothing of it:
    // "Hidden Name" over 48 blanks is 11 letters and 37 zeros.
    static void SetBrand(const char* text) { std::strncpy(fake.brand, text, sizeof fake.brand); }

    // The name, or "<none>" when CpuName reports false (the destination must then be empty).
    static std::string Name()
    {
        // Installing here lets a test change fake and call Name again without a step between.
        Install();
        char dest[64];
        // Filled with letters so that a failing CpuName that leaves the buffer alone can be told
        // from one that empties it.
        std::memset(dest, 'x', sizeof dest);
        if (!CpuName(dest, sizeof dest)) return dest[0] == 0 ? "<none>" : "<false but not emptied>";
        return dest;
    }
};

} // namespace

TEST_F(CpuIdentification, RecordComesFromLeavesZeroAndExtendedZero)
{
    fake.maxBasic = 13;
    fake.maxExtended = 0x80000008u;
    Install();
    EXPECT_TRUE(gCpu.supported);
    EXPECT_EQ(gCpu.maxBasicLeaf, 13u);
    EXPECT_EQ(gCpu.maxExtendedLeaf, 0x80000008u);
}

TEST_F(CpuIdentification, QueryRefusesLeavesAboveTheirRange)
{
    Install(); // basic up to 2, extended up to 0x80000004
    uint32_t a = 1, b = 2, c = 3, d = 4;
    // Outputs the caller doesn't want may be null, and the highest leaf of each range is itself
    // allowed.
    EXPECT_TRUE(QueryCpu(2, &a, nullptr, nullptr, nullptr));
    EXPECT_TRUE(QueryCpu(0x80000004u, nullptr, nullptr, nullptr, &d));

    // The queries above wrote to a and d, so the values are set again to add up to 10.
    a = 1, b = 2, c = 3, d = 4;
    // 3 is one past the basic maximum and 0x80000005 one past the extended one. 0x7FFFFFFF lies
    // just below the extended range and is held to the basic maximum.
    EXPECT_FALSE(QueryCpu(3, &a, &b, &c, &d));
    EXPECT_FALSE(QueryCpu(0x7FFFFFFFu, &a, &b, &c, &d));
    EXPECT_FALSE(QueryCpu(0x80000005u, &a, &b, &c, &d));
    EXPECT_EQ(a + b + c + d, 10u) << "outputs are untouched by a refused query";
}

TEST_F(CpuIdentification, WithoutCpuidNothingIsKnown)
{
    fake.supported = false;
    // The MMX bit and a brand are present, so only the missing CPUID support can explain the empty
    // answers.
    fake.edx1 = 1u << 23;
    SetBrand("Fake Processor");
    Install();
    uint32_t a = 7;
    EXPECT_FALSE(QueryCpu(0, &a, nullptr, nullptr, nullptr));
    EXPECT_EQ(a, 7u);
    EXPECT_FALSE(HasMmx());
    EXPECT_EQ(Name(), "<none>");
}

TEST_F(CpuIdentification, MmxIsBit23OfLeafOneEdx)
{
    fake.edx1 = 1u << 23;
    Install();
    EXPECT_TRUE(HasMmx());
    // Every bit except 23 is set, which catches a test of the wrong bit.
    fake.edx1 = ~(1u << 23);
    Install();
    EXPECT_FALSE(HasMmx());
}

TEST_F(CpuIdentification, BrandStringWinsOverTheTables)
{
    // Index 8 and family 6, model 7 would each give a name from the tables, so the brand has
    // something to win over. Its leading blanks are dropped.
    fake.family = 6, fake.model = 7, fake.brandIndex = 8;
    SetBrand("      Fake(R) Processor 3000 @ 1.00GHz");
    EXPECT_EQ(Name(), "Fake(R) Processor 3000 @ 1.00GHz");

    // A brand filling all 48 bytes still ends.
    std::memset(fake.brand, 'Q', sizeof fake.brand);
    EXPECT_EQ(Name(), std::string(48, 'Q'));

    // Too small a destination gets a cut, terminated name.
    Install();
    // Room for seven letters and the terminator. A cut name still counts as success.
    char small[8];
    ASSERT_TRUE(CpuName(small, sizeof small));
    EXPECT_STREQ(small, "QQQQQQQ");
}

TEST_F(CpuIdentification, BlankOrUnreachableBrandFallsToTheTables)
{
    fake.family = 6, fake.model = 7;
    // Blanks alone leave no name once the leading ones are dropped, so the family table decides.
    std::memset(fake.brand, ' ', sizeof fake.brand);
    EXPECT_EQ(Name(), "Pentium 3 Processor");

    // Brand leaves above the extended maximum are never read.
    SetBrand("Hidden Name");
    fake.maxExtended = 0x80000000u;
    EXPECT_EQ(Name(), "Pentium 3 Processor");
}

TEST_F(CpuIdentification, NamesByVendorFamilyAndModel)
{
    struct sCase
    {
        const char* vendor;
        uint32_t brandIndex, family, model;
        bool celeronCache;
        const char* name;
    };
    // Rows that differ in one field show what decides: family 6, model 5 is a Pentium 2 without
    // the cache descriptor and a Celeron with it. Index 4 has no name of its own and falls to the
    // family table. The last row differs from Intel in one letter, so the whole vendor text has to
    // match.
    const sCase cases[] = {
        // Intel brand index first, whatever the family.
        {"GenuineIntel", 1, 6, 7, false, "Intel Celeron"},
        {"GenuineIntel", 2, 6, 7, false, "Intel Pentium 3"},
        {"GenuineIntel", 3, 6, 7, false, "Intel Pentium 3 Xeon"},
        {"GenuineIntel", 8, 15, 0, false, "Intel Pentium 4"},
        {"GenuineIntel", 4, 6, 7, false, "Pentium 3 Processor"},
        // Intel family table.
        {"GenuineIntel", 0, 4, 4, false, "Intel 486SL Processor"},
        {"GenuineIntel", 0, 4, 7, false, "Intel DX2 Processor"},
        {"GenuineIntel", 0, 4, 8, false, "Intel DX4 Processor"},
        {"GenuineIntel", 0, 4, 5, false, "<none>"},
        {"GenuineIntel", 0, 5, 1, false, "Pentium Processor"},
        {"GenuineIntel", 0, 5, 3, false, "Pentium Processor"},
        {"GenuineIntel", 0, 5, 4, false, "MMX Pentium Processor"},
        {"GenuineIntel", 0, 5, 0, false, "<none>"},
        {"GenuineIntel", 0, 6, 1, false, "Pentium Pro Processor"},
        {"GenuineIntel", 0, 6, 3, false, "Pentium 2 Processor"},
        {"GenuineIntel", 0, 6, 5, false, "Pentium 2 Processor"},
        {"GenuineIntel", 0, 6, 5, true, "Celeron Processor"},
        {"GenuineIntel", 0, 6, 6, false, "Celeron Processor"},
        {"GenuineIntel", 0, 6, 8, false, "<none>"},
        {"GenuineIntel", 0, 15, 2, false, "<none>"},
        // AMD family table; the brand index means nothing there.
        {"AuthenticAMD", 1, 4, 3, false, "Am486 DX2 Processor"},
        {"AuthenticAMD", 0, 4, 7, false, "Am486 DX2 Processor"},
        {"AuthenticAMD", 0, 4, 8, false, "Am486 DX4 or Am5x86"},
        {"AuthenticAMD", 0, 4, 9, false, "Am486 DX4 or Am5x86"},
        {"AuthenticAMD", 0, 4, 14, false, "Am5x86 Processor"},
        {"AuthenticAMD", 0, 4, 15, false, "Am5x86 Processor"},
        {"AuthenticAMD", 0, 4, 4, false, "<none>"},
        {"AuthenticAMD", 0, 5, 0, false, "AMD-K5 Processor"},
        {"AuthenticAMD", 0, 5, 3, false, "AMD-K5 Processor"},
        {"AuthenticAMD", 0, 5, 4, false, "<none>"},
        {"AuthenticAMD", 0, 5, 6, false, "AMD-K6 Processor"},
        {"AuthenticAMD", 0, 5, 9, false, "AMD-K6 Processor"},
        {"AuthenticAMD", 0, 6, 5, true, "<none>"},
        // Any other vendor has no table.
        {"CyrixInstead", 1, 5, 2, false, "<none>"},
        {"GenuineIntex", 8, 6, 7, false, "<none>"},
    };
    for (const sCase& c : cases)
    {
        // Reset for each row, or a descriptor set by an earlier row would stay. The brand is empty
        // again too, which is what lets the tables be reached.
        fake = sFakeCpu{};
        fake.vendor = c.vendor;
        fake.brandIndex = c.brandIndex;
        fake.family = c.family;
        fake.model = c.model;
        // Placed in the third register, so the descriptor search has to go beyond the first.
        if (c.celeronCache) fake.descriptors[9] = 0x40;
        EXPECT_EQ(Name(), c.name) << c.vendor << " index " << c.brandIndex << " family " << c.family
                                  << " model " << c.model;
    }
}

TEST_F(CpuIdentification, CacheDescriptorsAreNotReadPastTheBasicRange)
{
    // With leaf 2 in range, descriptor 0x40 would make this a Celeron; a maximum of 1 puts it out
    // of reach.
    fake.family = 6, fake.model = 5;
    fake.descriptors[0] = 0x40;
    fake.maxBasic = 1;
    EXPECT_EQ(Name(), "Pentium 2 Processor");
}

TEST(CpuRecord, TheRealProcessorAnswersConsistently)
{
    // Null takes the made-up source away, so what follows depends on the machine and only
    // relations that hold on each are checked.
    SetCpuidSource(nullptr);
    char name[64];
    bool named = CpuName(name, sizeof name);
    if (!gCpu.supported)
    {
        EXPECT_FALSE(named);
        EXPECT_FALSE(HasMmx());
        return;
    }
    EXPECT_GE(gCpu.maxExtendedLeaf, 0x80000000u);
#if defined(__x86_64__)
    EXPECT_TRUE(HasMmx()) << "every 64-bit x86 processor has MMX";
#endif
}
