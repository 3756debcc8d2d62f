#include "platform/sdl/X11Present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace mPlatform
{

namespace
{

// Set by the error handler while an attach is being tried.
std::atomic<bool> gRequestFailed{false};

int NoteFailure(Display*, XErrorEvent*)
{
    gRequestFailed = true;
    return 0;
}

// How long a put may stay unanswered before a round trip settles it (a put the server refused
// sends no completion).
constexpr int kAnswerWaitMs = 5;
constexpr int kAnswerWaits = 100;

// Helper threads for whole-frame conversions: up to five, leaving two cores to the program and
// the X server.
int Helpers()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::max(0, std::min(5, cores - 2));
}

bool Inside(const sChangedRect& a, const sChangedRect& b)
{
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

} // namespace

struct cX11Present::sState
{
    struct sBuffer
    {
        XShmSegmentInfo shm{};
        XImage* image = nullptr;
        bool attached = false;
        bool holdsFrame = false;
        // The serial of the last put from this buffer, and the highest serial the server has
        // reported done with it.
        unsigned long putSerial = 0, doneSerial = 0;
        // Where the frame this buffer holds differs from the one presented before it.
        std::vector<sChangedRect> changes;
        bool Busy() const { return putSerial > doneSerial; }
    };

    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    int completionType = 0;
    int width = 0, height = 0;
    sBuffer buffers[2];
    int last = -1; // the buffer sent last
    std::vector<sChangedRect> changes, once;
    cRowConverter converter{Helpers()};

    ~sState()
    {
        if (!display) return;
        for (sBuffer& b : buffers)
        {
            if (b.attached) XShmDetach(display, &b.shm);
            if (b.image)
            {
                b.image->data = nullptr; // the shared memory is not the image's to free
                XDestroyImage(b.image);
            }
        }
        if (gc) XFreeGC(display, gc);
        // Closing waits for the server, which lets go of the segments before they go here.
        XCloseDisplay(display);
        for (sBuffer& b : buffers)
            if (b.shm.shmaddr && b.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(b.shm.shmaddr);
    }

    void Note(const XEvent& e)
    {
        if (e.type != completionType) return;
        const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
        for (sBuffer& b : buffers)
            if (done.shmseg == b.shm.shmseg && done.serial > b.doneSerial) b.doneSerial = done.serial;
    }

    // Until the server is done reading the buffer; a put left unanswered for long (refused, so
    // no completion comes) is settled by a round trip, after which the server has read
    // everything sent.
    void WaitFor(sBuffer& b)
    {
        for (int i = 0; b.Busy() && i < kAnswerWaits; ++i)
        {
            while (b.Busy() && XPending(display) > 0)
            {
                XEvent e;
                XNextEvent(display, &e);
                Note(e);
            }
            if (!b.Busy()) return;
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, kAnswerWaitMs);
        }
        if (!b.Busy()) return;
        XSync(display, False);
        for (sBuffer& other : buffers)
            other.doneSerial = other.putSerial;
    }

    void Put(int index, const std::vector<sChangedRect>& rects)
    {
        sBuffer& b = buffers[index];
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const sChangedRect& r = rects[i];
            const bool lastOne = i + 1 == rects.size();
            // The server answers the last put only: it handles them in order.
            if (lastOne) b.putSerial = NextRequest(display);
            XShmPutImage(display, window, gc, b.image, r.x, r.y, r.x, r.y, unsigned(r.width),
                         unsigned(r.height), lastOne ? True : False);
        }
        XFlush(display);
        last = index;
    }
};

cX11Present::cX11Present(std::unique_ptr<sState> state) : s(std::move(state)) {}

cX11Present::~cX11Present() = default;

std::unique_ptr<cX11Present> cX11Present::Open(const char* displayName, unsigned long window, int width,
                                               int height)
{
    if (!displayName || !window || width <= 0 || height <= 0) return nullptr;
    auto s = std::make_unique<sState>();
    s->display = XOpenDisplay(displayName);
    if (!s->display) return nullptr;
    Display* d = s->display;
    s->window = window;
    s->width = width;
    s->height = height;
    if (!XShmQueryExtension(d)) return nullptr;

    XErrorHandler previous = XSetErrorHandler(NoteFailure);
    gRequestFailed = false;
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(d, window, &attributes) != 0;
    XSync(d, False);
    const Visual* v = attributes.visual;
    bool usable = known && !gRequestFailed && v && attributes.depth == 24 && v->red_mask == 0xFF0000 &&
                  v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF;
    for (int i = 0; usable && i < 2; ++i)
    {
        sState::sBuffer& b = s->buffers[i];
        b.image = XShmCreateImage(d, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr, &b.shm,
                                  unsigned(width), unsigned(height));
        // Our words are 0x00RRGGBB in this machine's order, which is least significant first.
        usable = b.image && b.image->bits_per_pixel == 32 && b.image->byte_order == LSBFirst &&
                 b.image->bytes_per_line >= width * 4;
        if (!usable) break;
        b.shm.shmid = shmget(IPC_PRIVATE, size_t(b.image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (b.shm.shmid < 0)
        {
            usable = false;
            break;
        }
        b.shm.shmaddr = static_cast<char*>(shmat(b.shm.shmid, nullptr, 0));
        b.image->data = b.shm.shmaddr;
        b.shm.readOnly = True;
        if (b.shm.shmaddr != reinterpret_cast<char*>(-1))
        {
            gRequestFailed = false;
            b.attached = XShmAttach(d, &b.shm) != 0;
            XSync(d, False);
            b.attached = b.attached && !gRequestFailed;
        }
        // Gone with the last of us and the server to let go of it, whatever happens to either.
        shmctl(b.shm.shmid, IPC_RMID, nullptr);
        if (b.shm.shmaddr == reinterpret_cast<char*>(-1))
        {
            b.image->data = nullptr;
            usable = false;
        }
        else
            usable = b.attached;
    }
    XSetErrorHandler(previous);
    if (!usable) return nullptr;
    XGCValues values{};
    values.graphics_exposures = False;
    s->gc = XCreateGC(d, window, GCGraphicsExposures, &values);
    s->completionType = XShmGetEventBase(d) + ShmCompletion;
    return std::unique_ptr<cX11Present>(new cX11Present(std::move(s)));
}

void cX11Present::Present(const uint8_t* bgr, int pitch, bool whole, std::vector<sChangedRect>& sent)
{
    sent.clear();
    if (!bgr) return;
    const int index = s->last < 0 ? 0 : 1 - s->last;
    sState::sBuffer& b = s->buffers[index];
    const sState::sBuffer* shown = s->last < 0 ? nullptr : &s->buffers[s->last];
    std::vector<sChangedRect>& changes = s->changes;
    s->WaitFor(b);
    auto* pixels = reinterpret_cast<uint8_t*>(b.image->data);
    const int stride = b.image->bytes_per_line;
    if (!b.holdsFrame || !shown)
    {
        // Nothing to compare with: the buffer takes the whole frame.
        b.changes.assign(1, {0, 0, s->width, s->height});
        s->converter.Convert(bgr, pitch, pixels, stride, b.changes);
    }
    else
    {
        // What changed since the last frame, found in the buffer that holds it (the server only
        // reads it). This buffer holds the frame before that one, which differs from this frame
        // only there or where the last present changed it: both are converted.
        FindChangedRows(bgr, pitch, reinterpret_cast<const uint8_t*>(shown->image->data),
                        shown->image->bytes_per_line, s->width, s->height, b.changes);
        changes = b.changes;
        changes.insert(changes.end(), shown->changes.begin(), shown->changes.end());
        std::vector<sChangedRect>& once = s->once;
        once.clear();
        // A rectangle inside another is converted once (a glyph typed where the last was, a
        // whole frame after a whole frame).
        for (size_t i = 0; i < changes.size(); ++i)
        {
            bool inside = false;
            for (size_t j = 0; j < changes.size() && !inside; ++j)
                inside =
                    j != i && Inside(changes[i], changes[j]) && (j < i || !Inside(changes[j], changes[i]));
            if (!inside) once.push_back(changes[i]);
        }
        s->converter.Convert(bgr, pitch, pixels, stride, once);
    }
    b.holdsFrame = true;
    if (whole || !shown)
        sent.push_back({0, 0, s->width, s->height});
    else
        sent = b.changes;
    if (!sent.empty())
        s->Put(index, sent);
    else
        s->last = index; // the frame is the last one's: nothing goes out, the buffer holds it
}

void cX11Present::ShowAgain()
{
    if (s->last < 0) return;
    s->Put(s->last, {{0, 0, s->width, s->height}});
}

void cX11Present::Finish()
{
    for (sState::sBuffer& b : s->buffers)
        s->WaitFor(b);
}

} // namespace mPlatform
