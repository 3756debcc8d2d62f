// The per-frame steps of the wipes: every pixel of the screen takes the new picture, keeps
// the old one or (soft wipe) a blend of both by its mask level and the sweep's position.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mWipeKernels
{

// One frame over count 3-byte pixels at the sweep position t (-256..256): a pixel whose mask
// level m is at most t takes the new picture (stage); one with m - t of 256 or more keeps the
// old one (snapshot); the others blend, each byte ((255 - w) * stage + w * snapshot) / 256
// with w = m - t. The arrays do not overlap.
void SoftWipeStep(uint8_t* screen, const uint8_t* stage, const uint8_t* snapshot, const uint8_t* mask,
                  size_t count, int32_t t);

// The plain pixel-by-pixel form, the reference the vector form must match byte for byte.
void SoftWipeStepScalar(uint8_t* screen, const uint8_t* stage, const uint8_t* snapshot, const uint8_t* mask,
                        size_t count, int32_t t);

// One frame of the hard wipe over count 3-byte pixels: a pixel whose mask level is below
// limit takes the new picture (stage); the others stay as they are.
void HardWipeStep(uint8_t* screen, const uint8_t* stage, const uint8_t* mask, size_t count, int32_t limit);
void HardWipeStepScalar(uint8_t* screen, const uint8_t* stage, const uint8_t* mask, size_t count,
                        int32_t limit);

} // namespace mWipeKernels
