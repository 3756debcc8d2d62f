// The program of an animated layer: its compiled statements run once per frame from
// registers at 0, so the picture is a function of the time since the layer's time base.
//
// Arithmetic is 32-bit signed and wraps, as the script's expressions do: sums, products
// and quotients are formed on unsigned or 64-bit values and brought back to 32 bits.
#include "stage/Anime.h"

#include "gfx/Blit.h"
#include "res/Config.h"
#include "res/Log.h"
#include "stage/Rain.h"
#include "stage/Stage.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

int32_t Wrap(int64_t value)
{
    return int32_t(uint32_t(uint64_t(value)));
}

// trunc(value) brought into 32 bits the way integer arithmetic wraps; values too large for
// a double to hold their low bits, and values that are not numbers, give 0.
int32_t WrapTruncated(double value)
{
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(value);
    if (std::fabs(whole) >= 9007199254740992.0) return 0; // 2^53: the low bits are gone
    return Wrap(int64_t(whole));
}

int32_t RegisterIndex(char letter)
{
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
}

class cProgramRun
{
  public:
    cProgramRun(mAnime::cAnimeData& data, uint32_t elapsedMs, int32_t x, int32_t y, int32_t* registers)
        : data(data), t(double(elapsedMs)), elapsedMs(elapsedMs), x(x), y(y), registers(registers)
    {
    }

    void Run(const mAnime::sStatement& s, bool animate)
    {
        const int32_t a = Value(s.a), b = Value(s.b), c = Value(s.c);
        switch (s.kind)
        {
        case kStatementAssign:
            Store(s.target, a);
            break;
        case kStatementDraw:
            DrawPart(a, b, c);
            break;
        case kStatementClip:
            data.clip[0] = a;
            data.clip[1] = b;
            data.clip[2] = c;
            data.clip[3] = Value(s.d);
            break;
        case kStatementAdd:
            Store(s.target, Wrap(int64_t(a) + b));
            break;
        case kStatementSub:
            Store(s.target, Wrap(int64_t(a) - b));
            break;
        case kStatementMul:
            Store(s.target, Wrap(int64_t(a) * b));
            break;
        case kStatementDiv:
            // The smallest value divided by -1 wraps to itself.
            if (b != 0) Store(s.target, Wrap(int64_t(a) / b));
            break;
        case kStatementMod:
            if (b != 0) Store(s.target, Wrap(int64_t(a) % b));
            break;
        case kStatementMax:
            Store(s.target, std::min(Target(s.target), a));
            break;
        case kStatementMin:
            Store(s.target, std::max(Target(s.target), a));
            break;
        case kStatementRange:
        {
            const int32_t r = Target(s.target);
            Store(s.target, r > b ? b : r < a ? a : r);
            break;
        }
        case kStatementMove:
            if (!animate) break;
            Store(s.target,
                  Wrap(int64_t(Target(s.target)) + WrapTruncated((a * t + b * t * t / 2000.0) / 1000.0)));
            break;
        case kStatementSin:
            if (!animate) break;
            Store(s.target, Wrap(int64_t(Target(s.target)) +
                                 WrapTruncated(b * std::sin(2 * kPi * (a * t / 60000.0 + c / 1000.0)))));
            break;
        case kStatementRain:
            if (!animate) break;
            if (a > mRainEffect::kMaxRainStreaks && !data.rainCountLogged)
            {
                LogMessage("anime %s: rain of %d streaks a frame is drawn as %d", data.name, a,
                           mRainEffect::kMaxRainStreaks);
                data.rainCountLogged = true;
            }
            mRainEffect::DrawRainStreaks(a, b, data.clip);
            break;
        case kStatementHotaru:
            if (animate) mRainEffect::DrawFireflies(elapsedMs);
            break;
        default:
            break;
        }
    }

  private:
    int32_t Value(const mAnime::sOperand& operand) const
    {
        if (!operand.isRegister) return operand.value;
        return operand.value >= 0 && operand.value < kProgramRegisters ? registers[operand.value] : 0;
    }
    int32_t Target(char letter) const
    {
        const int32_t index = RegisterIndex(letter);
        return index < 0 ? 0 : registers[index];
    }
    void Store(char letter, int32_t value)
    {
        const int32_t index = RegisterIndex(letter);
        if (index >= 0) registers[index] = value;
    }

    // Part image a at (layer x + b, layer y + c), cut to the clip rectangle.
    void DrawPart(int32_t part, int32_t dx, int32_t dy)
    {
        if (part < 0 || part >= mAnime::kPartCount) return;
        const sImageHeader& image = data.parts.parts[part].header;
        if (!image.pixels) return;
        int64_t px = int64_t(x) + dx, py = int64_t(y) + dy;
        int64_t w = image.width, h = image.height, sx = 0, sy = 0;
        const int64_t left = data.clip[0], top = data.clip[1], right = data.clip[2], bottom = data.clip[3];
        if (px < left)
        {
            w -= left - px;
            sx += left - px;
            px = left;
        }
        if (py < top)
        {
            h -= top - py;
            sy += top - py;
            py = top;
        }
        if (px + w > right) w -= px + w - right;
        if (py + h > bottom) h -= py + h - bottom;
        if (w <= 0 || h <= 0) return;
        // Whatever lies off the canvas is cut by the blit itself; a place that far away
        // shows nothing at all.
        if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return;
        DrawRect(gStageCanvas, image, int32_t(px), int32_t(py), int32_t(w), int32_t(h), int32_t(sx),
                 int32_t(sy));
    }

    mAnime::cAnimeData& data;
    const double t;
    const uint32_t elapsedMs;
    const int32_t x, y;
    int32_t* registers;
};

} // namespace

void RunProgram(int32_t layer, uint32_t elapsedMs, int32_t x, int32_t y, int32_t registers[kProgramRegisters])
{
    if (layer < 0 || layer >= kLayerCount) return;
    // Time-driven statements stand still with animation off, except in the system screens.
    const bool animate = !gConfig.noAnimation || gStage.systemWindow;
    cProgramRun run(gStage.layers[layer], elapsedMs, x, y, registers);
    for (const mAnime::sStatement& statement : gStage.layers[layer].program)
        if (statement.kind != kStatementEmpty) run.Run(statement, animate);
}
