// Presenting only what changed: the 24-bit frame is compared with the 32-bit surface that
// shows the frame presented before, and only the pixels that differ are converted into it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace mPlatform
{

struct sChangedRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Rows are grouped in bands of this many; each band with a change gives one rectangle.
constexpr int kChangedBandRows = 8;

// Brings surface (0x00RRGGBB words, the frame shown before) up to date with bgr (blue, green,
// red bytes): in each row the pixels from the first to the last that differ are converted and
// written, the others are only read. changed receives the rectangles that cover every written
// pixel: per band, the rows and columns it changed, merged with the band above where that does
// not make them much larger. whole converts every pixel and gives the whole frame (a surface
// whose content is not the last frame: new, resized, exposed).
void UpdateChangedRows(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch, int width,
                       int height, bool whole, std::vector<sChangedRect>& changed);

// The rectangles UpdateChangedRows would give, without writing into surface.
void FindChangedRows(const uint8_t* bgr, int bgrPitch, const uint8_t* surface, int surfacePitch, int width,
                     int height, std::vector<sChangedRect>& changed);

// Converts the pixels of each rectangle into surface.
void ConvertRects(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch,
                  const std::vector<sChangedRect>& rects);

// Converts rectangles as ConvertRects does, large ones on several threads with stores that go
// around the caches: a surface that another process reads (an X server's shared image) is
// written at the pace of the traffic between the cores' caches, which one core alone does not
// fill. The helpers sleep between calls; Convert returns once every pixel is written. One caller
// at a time.
class cRowConverter
{
  public:
    explicit cRowConverter(int helpers);
    ~cRowConverter();
    cRowConverter(const cRowConverter&) = delete;
    cRowConverter& operator=(const cRowConverter&) = delete;
    void Convert(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch,
                 const std::vector<sChangedRect>& rects);

  private:
    // Smaller conversions stay on the caller's thread; a piece is this many rows of a rectangle.
    static constexpr int64_t kSharedConversionPixels = 128 * 1024;
    static constexpr int kPieceRows = 16;
    struct sJob
    {
        const uint8_t* bgr = nullptr;
        int bgrPitch = 0;
        uint8_t* surface = nullptr;
        int surfacePitch = 0;
        int top = 0, bottom = 0; // the rows the rectangles cover
    };
    static void ConvertShared(const sJob& j, int y, int from, int to);
    bool TakePieces();
    void Help();

    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;  // under lock
    uint64_t calls = 0; // under lock: a new job to help with
    uint64_t generation = 0;
    // The job's generation, piece count and next piece; jobRects and job are written before it is
    // published and stay until done counts every piece.
    std::atomic<uint64_t> tickets{0};
    std::atomic<int> done{0};
    sJob job;
    std::vector<sChangedRect> jobRects;
};

// Converts pixels from..to (exclusive) of one row into 0x00RRGGBB words.
void BgrRowToXrgb(const uint8_t* bgr, uint8_t* xrgb, int from, int to);

} // namespace mPlatform
