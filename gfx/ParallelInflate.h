// Inflating one large deflate stream on several threads at once (the image data of a big
// true-colour picture). The stream is cut into pieces; the first thread inflates from the
// start, every other one looks from its piece's start for a place where a block plausibly
// begins and inflates from there with the 32 KiB before it unknown, noting back-references
// into that unknown window. A piece counts only where the inflating before it ended exactly
// where the piece's inflating began; then the unknown bytes are filled in from the output
// before it. Anything else (a piece whose start does not line up, damage, a stream that does
// not end exactly at the wanted size) makes the whole call give up, and the caller inflates
// the stream on one thread as before: the result is always that of a plain inflate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mParallelInflate
{

// Inflates the raw deflate data (no zlib header) in pieces pieces into out. True only when
// the stream is a valid deflate stream whose final block ends exactly at outBytes and every
// piece joined up; false gives up, with out's content unspecified (nothing beyond outBytes
// is ever written). pieces below 2 give up at once.
bool Inflate(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes, unsigned pieces);

// How many pieces a stream of size bytes inflating to outBytes is worth cutting into on this
// machine (at most one per processor, each at least the smallest piece); 0 when it is too
// small, too large or packed too well (inflating it is then as quick as copying) to be worth
// it, and the caller inflates it on one thread.
unsigned PiecesFor(size_t size, size_t outBytes);

// The smallest stream PiecesFor splits, the smallest piece it makes and the most bytes out
// per byte in it splits. Small sizes and a large packing let tests and the fuzzing harness
// reach the threaded path with any picture.
void SetSplitSizes(size_t smallestStream, size_t smallestPiece, size_t largestPacking);
void ResetSplitSizes();

} // namespace mParallelInflate
