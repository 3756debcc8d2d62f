// The cross-fade blend of the stage canvas over the snapshot into the screen canvas.
//
// Two formulas exist and both are kept, because saved screenshots and the look of old
// machines differ by them: the scalar one weighs the snapshot by 255 - level, the packed
// one (taken when the processor reports the packed-integer extensions) by 256 - level.
#pragma once

#include <cstddef>
#include <cstdint>

// out = (stage * level + snapshot * (255 - level)) / 256 byte by byte; level limited to 255.
void CrossfadeScalar(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot, size_t bytes,
                     uint32_t level);

// out = (stage * level + snapshot * (256 - level)) / 256 byte by byte, many bytes at a time
// (AVX2 or SSE2, chosen at run time); level limited to 255.
void CrossfadePacked(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot, size_t bytes,
                     uint32_t level);

// The vector units the packed blend can run on, weakest first.
enum class eBlendUnit
{
    Portable,
    Sse2,
    Avx2,
};
// The strongest unit this processor offers.
eBlendUnit BestBlendUnit();
// The packed blend on a given unit (one this processor offers); tests compare them all.
void CrossfadePackedOn(eBlendUnit unit, uint8_t* out, const uint8_t* stage, const uint8_t* snapshot,
                       size_t bytes, uint32_t level);
