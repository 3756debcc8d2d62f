// The processor's identification instruction (CPUID), x86 only.
#include "platform/System.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace mPlatform
{

bool CpuidSupported()
{
#if defined(__x86_64__)
    // Every 64-bit x86 processor has CPUID.
    return true;
#elif defined(__i386__)
    // The compiler's helper toggles the ID flag first and answers 0 when it cannot.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

bool Cpuid(uint32_t leaf, uint32_t regs[4])
{
#if defined(__i386__) || defined(__x86_64__)
    if (!regs || !CpuidSupported()) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
#else
    (void)leaf;
    (void)regs;
    return false;
#endif
}

} // namespace mPlatform
