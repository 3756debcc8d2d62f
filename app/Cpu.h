// Processor identification: the CPUID record, MMX detection and the processor's name.
#pragma once

#include <cstdint>

// What the identification instruction offers, filled before the entry point runs.
struct sCpuRecord
{
    bool supported = false;                 // the processor has CPUID
    uint32_t maxBasicLeaf = 0;              // from leaf 0
    uint32_t maxExtendedLeaf = 0x80000000u; // from leaf 0x80000000
};

extern sCpuRecord gCpu;

// Runs CPUID for leaf into any of the four outputs that are not null (eax, ebx, ecx, edx).
// False without CPUID or when the leaf lies above the maximum of its range (basic below
// 0x80000000, extended from 0x80000000 on); the outputs are then untouched.
bool QueryCpu(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx);

// Leaf 1, EDX bit 23. False without CPUID.
bool HasMmx();

// The processor's name for the system information page: the brand string when it has one,
// else a name from the vendor's family tables. dest is emptied first; false when no name is
// known. Capacity 49 holds any brand string.
bool CpuName(char* dest, uint32_t capacity);

// The source of CPUID results. Tests install a fake one; null restores the processor's own.
// Installing a source sets the record up again from it.
struct sCpuidSource
{
    bool (*supported)();
    bool (*query)(uint32_t leaf, uint32_t regs[4]);
};
void SetCpuidSource(const sCpuidSource* source);
