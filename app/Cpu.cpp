// Processor identification on top of the platform's CPUID instruction.
#include "app/Cpu.h"

#include "platform/System.h"

#include <cstring>

namespace
{

sCpuidSource activeSource = {mPlatform::CpuidSupported, mPlatform::Cpuid};

void SetUpRecord(sCpuRecord& record)
{
    // Must be set first, and record must be gCpu: QueryCpu reads gCpu itself and refuses each leaf
    // while supported is false there.
    record.supported = activeSource.supported();
    // Drops the limits of an earlier source; they stay this low when the queries below fail.
    record.maxBasicLeaf = 0;
    record.maxExtendedLeaf = 0x80000000u;
    // Leaf 0 and leaf 0x80000000 are always in range, so the queries below may go ahead.
    uint32_t highest = 0;
    if (QueryCpu(0, &highest, nullptr, nullptr, nullptr)) record.maxBasicLeaf = highest;
    if (QueryCpu(0x80000000u, &highest, nullptr, nullptr, nullptr)) record.maxExtendedLeaf = highest;
}

struct sCpuTableEntry
{
    uint32_t family;
    uint32_t modelFirst;
    uint32_t modelLast;
    const char* name;
};

// Family 6 model 5 is resolved by the cache descriptors before this table is searched.
const sCpuTableEntry kIntelTable[] = {
    {4, 4, 4, "Intel 486SL Processor"}, {4, 7, 7, "Intel DX2 Processor"},
    {4, 8, 8, "Intel DX4 Processor"},   {5, 1, 3, "Pentium Processor"},
    {5, 4, 4, "MMX Pentium Processor"}, {6, 1, 1, "Pentium Pro Processor"},
    {6, 3, 3, "Pentium 2 Processor"},   {6, 6, 6, "Celeron Processor"},
    {6, 7, 7, "Pentium 3 Processor"},
};

const sCpuTableEntry kAmdTable[] = {
    {4, 3, 3, "Am486 DX2 Processor"}, {4, 7, 7, "Am486 DX2 Processor"}, {4, 8, 9, "Am486 DX4 or Am5x86"},
    {4, 14, 15, "Am5x86 Processor"},  {5, 0, 3, "AMD-K5 Processor"},    {5, 6, 9, "AMD-K6 Processor"},
};

// Model ranges include both ends, so family 5 model 8 matches a row {5, 6, 9}. Null when no row
// fits.
template <size_t N> const char* FindInTable(const sCpuTableEntry (&table)[N], uint32_t family, uint32_t model)
{
    for (const sCpuTableEntry& entry : table)
        if (entry.family == family && model >= entry.modelFirst && model <= entry.modelLast)
            return entry.name;
    return nullptr;
}

// Cache descriptor 0x40 (no second-level cache) tells a Celeron from a Pentium 2.
bool HasNoL2Descriptor()
{
    // Stays zero when leaf 2 is refused, so no byte equals 0x40 and the answer is false.
    uint32_t regs[4] = {};
    QueryCpu(2, &regs[0], &regs[1], &regs[2], &regs[3]);
    uint8_t bytes[16];
    std::memcpy(bytes, regs, sizeof bytes);
    for (uint8_t b : bytes)
        if (b == 0x40) return true;
    return false;
}

const char* IntelName(uint32_t brandIndex, uint32_t family, uint32_t model)
{
    // A listed brand index decides alone; any other value, 0 included, falls through to family and
    // model.
    switch (brandIndex)
    {
    case 1:
        return "Intel Celeron";
    case 2:
        return "Intel Pentium 3";
    case 3:
        return "Intel Pentium 3 Xeon";
    case 8:
        return "Intel Pentium 4";
    default:
        break;
    }
    if (family == 6 && model == 5) return HasNoL2Descriptor() ? "Celeron Processor" : "Pentium 2 Processor";
    return FindInTable(kIntelTable, family, model);
}

bool CopyName(char* dest, uint32_t capacity, const char* name)
{
    // A long name is cut to fit: capacity 8 keeps 7 characters and the terminator. Capacity must
    // not be 0, or capacity - 1 would wrap around; CpuName rejects that beforehand.
    size_t n = std::strlen(name);
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(dest, name, n);
    dest[n] = 0;
    return true;
}

struct sCpuRecordInit
{
    sCpuRecordInit() { SetUpRecord(gCpu); }
};

} // namespace

sCpuRecord gCpu;
// Filled during static initialisation, before the entry point runs.
static sCpuRecordInit cpuRecordInit;

void SetCpuidSource(const sCpuidSource* source)
{
    // A source lacking either function counts as none. The struct is copied, so only its functions
    // have to outlive the call.
    if (source && source->supported && source->query)
        activeSource = *source;
    else
        activeSource = {mPlatform::CpuidSupported, mPlatform::Cpuid};
    SetUpRecord(gCpu);
}

bool QueryCpu(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx)
{
    if (!gCpu.supported) return false;
    // Each range has its own limit: with maxExtendedLeaf at 0x80000000, leaf 0x80000002 is refused
    // however high the basic limit is.
    uint32_t highest = leaf < 0x80000000u ? gCpu.maxBasicLeaf : gCpu.maxExtendedLeaf;
    if (leaf > highest) return false;
    // Results land here first, so a query that fails leaves the caller's outputs as they were.
    uint32_t regs[4] = {};
    if (!activeSource.query(leaf, regs)) return false;
    if (eax) *eax = regs[0];
    if (ebx) *ebx = regs[1];
    if (ecx) *ecx = regs[2];
    if (edx) *edx = regs[3];
    return true;
}

bool HasMmx()
{
    uint32_t edx = 0;
    if (!QueryCpu(1, nullptr, nullptr, nullptr, &edx)) return false;
    return (edx >> 23) & 1;
}

bool CpuName(char* dest, uint32_t capacity)
{
    if (!dest || capacity == 0) return false;
    dest[0] = 0;
    if (!gCpu.supported) return false;

    // The brand string: three leaves of 16 bytes, plus a terminator of our own so that a
    // name filling all 48 bytes still ends.
    char brand[49] = {};
    // Part 0 fills bytes 0 to 15, part 1 bytes 16 to 31, part 2 bytes 32 to 47. A refused leaf
    // leaves its bytes zero, so without the first one the string is empty and the tables below are
    // used.
    for (uint32_t part = 0; part < 3; ++part)
    {
        uint32_t regs[4] = {};
        if (QueryCpu(0x80000002u + part, &regs[0], &regs[1], &regs[2], &regs[3]))
            std::memcpy(brand + 16 * part, regs, 16);
    }
    // The brand string may be padded with spaces in front; one made up only of spaces counts as
    // missing.
    const char* start = brand;
    while (*start == ' ')
        ++start;
    if (*start) return CopyName(dest, capacity, start);

    uint32_t vendorRegs[3] = {};
    // The vendor's twelve letters are spread over EBX, EDX and ECX in that order, hence ECX goes
    // to slot 2 and EDX to slot 1.
    QueryCpu(0, nullptr, &vendorRegs[0], &vendorRegs[2], &vendorRegs[1]);
    char vendor[13] = {};
    std::memcpy(vendor, vendorRegs, 12);

    uint32_t signature = 0, misc = 0;
    QueryCpu(1, &signature, &misc, nullptr, nullptr);
    // A signature of 0x652 gives family 6 and model 5, the pair IntelName settles by cache
    // descriptors.
    uint32_t family = (signature >> 8) & 0xF;
    uint32_t model = (signature >> 4) & 0xF;

    const char* name = nullptr;
    if (std::strcmp(vendor, "GenuineIntel") == 0)
        name = IntelName(misc & 0xFF, family, model);
    else if (std::strcmp(vendor, "AuthenticAMD") == 0)
        name = FindInTable(kAmdTable, family, model);
    // dest was emptied above, so the caller gets an empty string along with false.
    if (!name) return false;
    return CopyName(dest, capacity, name);
}
