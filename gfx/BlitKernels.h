// The row kernels behind DrawRect: one per pair of destination and source type.
// Exposed so that tests can hold the vector forms to the scalar ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mBlitKernels
{

// A clipped block: height rows of width pixels, first bytes and strides precomputed.
struct sBlock
{
    uint8_t* dst = nullptr;
    const uint8_t* src = nullptr;
    size_t dstStride = 0;
    size_t srcStride = 0;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* palette = nullptr; // the source's, for palette sources
};

using tKernel = void (*)(const sBlock& block);

// The plain kernel for a pair, null when the pair is not drawable.
tKernel FindScalar(uint8_t dstType, uint8_t srcType);
// A vector kernel for a pair, null when there is none or this processor cannot run it:
// the AVX2 form where the processor has AVX2, else the SSSE3 form. Either gives exactly
// the bytes of the scalar kernel.
tKernel FindVector(uint8_t dstType, uint8_t srcType);
// The SSSE3 form alone, null when there is none or this processor cannot run it.
tKernel FindSsse3(uint8_t dstType, uint8_t srcType);
// The kernel DrawRect uses: the vector form where there is one, else the scalar one.
tKernel Find(uint8_t dstType, uint8_t srcType);

} // namespace mBlitKernels
