#include "spots/Quiz.h"

#include "app/Dialogs.h"
#include "app/Input.h"
#include "app/ReaderAids.h"
#include "app/Window.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "platform/Backend.h"
#include "platform/Text.h"
#include "res/Bytes.h"
#include "res/Config.h"
#include "res/Log.h"
#include "res/TextBuf.h"
#include "sound/Sound.h"
#include "spots/SpotTable.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

cQuiz gQuiz;

namespace
{

// Slots of the images array. The four faces must stay consecutive and in this order, because
// LoadImages fills them by counting up from kFaceCleared.
enum : int32_t
{
    kGaugeBack = 0,
    kGaugeFill = 1,
    kBackground = 2,
    kBoxBase = 3,
    kFaceCleared = 4,
    kFaceWrong = 5,
    kFaceAsking = 6,
    kFaceRight = 7,
    kBoxOverlay = 8,
    kQuestionBox = 9,
    kMarkRight = 10,
    kMarkChosen = 11,
    kAnswerText = 12,
    kQuestionText = 13,
};

constexpr uint32_t kOpeningMs = 3000;
constexpr int32_t kOpeningFillMs = 1500;
constexpr uint32_t kResultMs = 1000;
constexpr int32_t kGaugeX = 34, kGaugeY = 276, kGaugeWidth = 732, kGaugeSteps = 24;
constexpr int32_t kGaugeFillWidth = 740, kGaugeFillHeight = 110;
constexpr int32_t kFaceX = 24, kFaceY = 380;
constexpr int32_t kTextX = 50, kTextY = 25;
constexpr int32_t kAnswersX = 250, kAnswersY = 400;
constexpr int32_t kButtonX = 224, kButtonY = 400, kRowStep = 40;
constexpr int32_t kMarkY = 360;
constexpr int32_t kListStripWidth = 550, kListStripHeight = 20, kListBottomStripY = 560;
// The face file names add 11 characters and a terminator, so even the longest name fits the 300
// bytes in LoadImages.
constexpr size_t kFaceNameLimit = 259;

// The background at the top-left corner of a cleared screen. An opaque picture as large as the
// screen covers every pixel, so the clear is left out under it.
void DrawBackgroundOnScreen(const cSprite& background)
{
    const sImageHeader& h = background.header;
    if (!(h.pixels && h.type == ImageBgr && h.width >= kScreenWidth && h.height >= kScreenHeight))
        ClearFrame(gScreenCanvas);
    Draw(gScreenCanvas, background, 0, 0);
}

// Which of the gauge's 24 steps the elapsed time of total shows.
int32_t GaugeStep(int32_t elapsed, int32_t total)
{
    const int32_t a = int32_t(int64_t(elapsed) * kGaugeWidth / total);
    return a * kGaugeSteps / kGaugeWidth;
}

// A question file's line: question and right-answer lines keep 999 bytes, wrong answers 99.
constexpr uint32_t kLineCapacity = 1000;
// Counts the two characters of the prefix as well, so at most 97 bytes of the answer remain.
constexpr size_t kWrongLineBytes = 99;
constexpr size_t kMaxWrongAnswers = 100;

// "ノルマ あと連続%d問"
const char kNormLine[] = "\x83m\x83\x8B\x83} \x82\xA0\x82\xC6\x98\x41\x91\xB1%d\x96\xE2";
// "コンティニューしますか？"
const char kContinueQuestion[] = "\x83R\x83\x93\x83"
                                 "e\x83"
                                 "B\x83j\x83\x85\x81[\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";

// The first bytes of text, at most limit, never ending in half a double-byte character.
std::string CutAtCharacter(const char* text, size_t limit)
{
    size_t n = 0;
    while (text[n] && n < limit)
    {
        const size_t width = IsSjisLeadByte(uint8_t(text[n])) && text[n + 1] ? 2 : 1;
        // A double-byte character that would cross the limit is left out whole: with limit 3, two
        // such characters give 2 bytes. A lead byte at the very end of the text counts as a single
        // byte.
        if (n + width > limit) break;
        n += width;
    }
    return std::string(text, n);
}

// A line as read for a question block, with a note in the log when it was cut.
bool ReadLine(const cTextBuf& file, uint32_t index, char* line)
{
    // False past the last line, which is what ends the loops of ReadBlocks.
    if (!file.GetLine(index, line, kLineCapacity)) return false;
    if (std::strlen(line) == kLineCapacity - 1)
        LogMessage("quiz: line %u of quiz_001.txt is longer than %u bytes and was cut", index + 1,
                   kLineCapacity - 1);
    return true;
}

struct sBlock
{
    // The texts without their two-character prefixes.
    std::string question, right;
    std::vector<std::string> wrong;
};

// The blocks of the question file by its rules: "Q:" question, "A:" right answer directly
// after it, then wrong answers (any first character, then ":") up to a line whose second
// character is not ":", which ends the block and is consumed with it.
std::vector<sBlock> ReadBlocks(const cTextBuf& file)
{
    std::vector<sBlock> blocks;
    char line[kLineCapacity];
    char next[kLineCapacity];
    uint32_t i = 0;
    while (ReadLine(file, i, line))
    {
        // Lines between blocks are skipped one by one until one begins with Q.
        if (line[0] != 'Q')
        {
            ++i;
            continue;
        }
        const bool hasNext = ReadLine(file, i + 1, next);
        if (line[1] != ':' || !hasNext || next[0] != 'A' || next[1] != ':')
        {
            i += 2; // the line and the one after it
            continue;
        }
        sBlock block;
        block.question = line + 2;
        block.right = next + 2;
        i += 2;
        while (ReadLine(file, i, line))
        {
            ++i;
            // The empty line is tested first, as line[1] then holds nothing of this line. A block
            // needs a closing line: a "Q:" line directly after the answers also has ":" in second
            // place and would be taken as a wrong answer.
            if (line[0] == '\0' || line[1] != ':') break;
            // The prefix is known to be there, so the cut text has at least two bytes and
            // substr(2) is within range.
            if (block.wrong.size() < kMaxWrongAnswers)
                block.wrong.push_back(CutAtCharacter(line, kWrongLineBytes).substr(2));
            else if (block.wrong.size() == kMaxWrongAnswers)
                LogMessage("quiz: question at line %u has more than %zu wrong answers; the rest are left out",
                           unsigned(i), kMaxWrongAnswers);
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace

int32_t cQuiz::Rand()
{
    // The runtime's generator: a linear congruence giving 15 bits a call.
    randomState = randomState * 214013u + 2531011u;
    // From state 1 the next state is 2745024, and its bits from 16 up give 41. Results lie in
    // 0..32767.
    return int32_t((randomState >> 16) & 0x7FFF);
}

void cQuiz::SeedRandom(uint32_t seed)
{
    randomState = seed;
}

// Makes the run repeatable: LoadBank no longer takes a seed from the clock, not even when it reads
// the file again.
void cQuiz::FixSeed(uint32_t seed)
{
    randomState = seed;
    seedFixed = true;
}

void cQuiz::LoadBank()
{
    bank.clear();
    if (!seedFixed) SeedRandom(mPlatform::Backend().RandomSeed());

    cTextBuf file;
    if (!file.Load("quiz", "quiz_001.txt"))
    {
        LogMessage("quiz: quiz_001.txt could not be read");
        return;
    }
    for (const sBlock& block : ReadBlocks(file))
    {
        if (block.wrong.empty()) continue;
        const int32_t c = int32_t(block.wrong.size());
        const int32_t p = Rand() % 4;
        const int32_t s = Rand() % c;
        cQData q{};
        CopyBounded(q.question, sizeof q.question, block.question.c_str());
        CopyBounded(q.answers[p], sizeof q.answers[p], block.right.c_str());
        for (int32_t k = 0; k < 3; ++k)
            CopyBounded(q.answers[(p + 1 + k) % 4], sizeof q.answers[0], block.wrong[(s + k) % c].c_str());
        q.correct = p + 1;
        bool complete = q.question[0] != '\0';
        for (const char* answer : q.answers)
            complete = complete && answer[0] != '\0';
        if (complete) bank.push_back(q);
    }

    const int32_t passes = Rand() % 10 + 2;
    for (int32_t pass = 0; pass < passes; ++pass)
        for (size_t i = 1; i < bank.size(); ++i)
            std::swap(bank[i], bank[size_t(Rand()) % (i + 1)]);
}

bool cQuiz::NextQuestion(cQData& out)
{
    // Questions are removed as they are asked, so none comes back before the bank is empty. It is
    // still empty after a load when the file is missing or holds no complete question.
    if (bank.empty()) LoadBank();
    if (bank.empty()) return false;
    out = bank.back();
    bank.pop_back();
    return true;
}

void cQuiz::LoadImages()
{
    char name[300];
    images[kGaugeBack].Load("quiz_gage_0.png");
    images[kGaugeFill].Load("quiz_gage_1.png");
    std::snprintf(name, sizeof name, "bg_%02d.png", background);
    images[kBackground].Load(name);
    images[kBoxBase].Load("sys_msgbox_base.png");
    const char* faces[] = {"face_%s_3.png", "face_%s_4.png", "face_%s_1.png", "face_%s_2.png"};
    for (int32_t i = 0; i < 4; ++i)
    {
        std::snprintf(name, sizeof name, faces[i], faceName.c_str());
        images[kFaceCleared + i].Load(name);
    }
    images[kBoxOverlay].Load("sys_msgbox_01.png");
    images[kQuestionBox].Load("sys_qbox.png");
    images[kMarkRight].Load("quiz_icon_ans.png");
    images[kMarkChosen].Load("quiz_icon_sel.png");
    // The two text layers are drawn anew for each question. The answer layer holds four rows of 40
    // pixels.
    images[kAnswerText].Create(ImageAbgr, 500, 160);
    images[kQuestionText].Create(ImageAbgr, 700, 250);
}

void cQuiz::FreeImages()
{
    for (cSprite& image : images)
        image.Free();
}

// Unsigned arithmetic keeps this right when the tick counter wraps, and also when the penalty for
// a wrong answer moves startTime back below zero.
uint32_t cQuiz::Elapsed() const
{
    return mPlatform::GetTicks() - startTime;
}

void cQuiz::DrawGauge(int32_t elapsed, int32_t total)
{
    // 24 steps of 30.5 pixels; the fill shrinks from the left as the time goes.
    const int32_t px = GaugeStep(elapsed, total) * kGaugeWidth / kGaugeSteps;
    Draw(gScreenCanvas, images[kGaugeBack], kGaugeX, kGaugeY);
    DrawRect(gScreenCanvas, images[kGaugeFill], kGaugeX + px, kGaugeY, kGaugeFillWidth - px, kGaugeFillHeight,
             px, 0);
}

int32_t cQuiz::AnswersX() const
{
    // Marks lie on the buttons at the buttons' left edge; a mark wider than the gap to the
    // texts would cover their first characters, so the texts start after the wider mark.
    const int32_t widest = std::max(images[kMarkRight].header.width, images[kMarkChosen].header.width);
    return std::max(kAnswersX, kButtonX + widest);
}

void cQuiz::DrawPanelAndListFrame()
{
    const cSprite& box = images[kBoxBase];
    const int32_t w = box.header.width, h = box.header.height;
    // The box's columns left of the answer list, behind the face.
    DrawRect(gScreenCanvas, box, kFaceX, kFaceY, kButtonX - kFaceX, h, 0, 0);
    // The strips come from the box's right end, its top and its bottom rows, so they end in
    // the box's own rounded corners.
    const int32_t sx = std::max(0, w - kListStripWidth), bottom = std::max(0, h - kListStripHeight);
    DrawRect(gScreenCanvas, box, kButtonX, kFaceY, kListStripWidth, kListStripHeight, sx, 0);
    DrawRect(gScreenCanvas, box, kButtonX, kListBottomStripY, kListStripWidth, kListStripHeight, sx, bottom);
}

void cQuiz::ShowQuestion()
{
    images[kAnswerText].Clear();
    images[kQuestionText].Clear();
    cTextOut& r = *renderer;
    r.left = 20;
    r.top = 20;
    r.right = 650;
    r.bottom = 220;
    r.Home();
    r.DrawString(images[kQuestionText], current.question, true);
    for (int32_t n = 1; n <= 4; ++n)
    {
        r.x = 0;
        r.y = kRowStep * (n - 1) + 5;
        r.DrawString(images[kAnswerText], current.answers[n - 1], false);
    }
    char norm[64];
    std::snprintf(norm, sizeof norm, kNormLine, int(remaining));
    r.x = 400;
    r.y = 200;
    r.DrawString(images[kQuestionText], norm, false);
    ClearInput();
    ReadQuestionAloud();
}

void cQuiz::ReadQuestionAloud()
{
    if (!OptionOn(kOptionSelfVoicing)) return;
    std::string text = current.question;
    for (int32_t n = 1; n <= 4; ++n)
    {
        gScreenSpots.SetLabel(n, current.answers[n - 1]);
        // "。n、answer" with the full-width stop and comma.
        text += "\x81\x42" + std::to_string(n) + "\x81\x41" + current.answers[n - 1];
    }
    SpeakReplacing(text);
    TakeFocusSilently(LiveFocusLabel());
}

void cQuiz::DrawWaitFrame()
{
    DrawBackgroundOnScreen(images[kBackground]);
    DrawGauge(int32_t(Elapsed()), int32_t(kTimeLimitMs));
    DrawLiveSpotTables();
    Draw(gScreenCanvas, images[kQuestionBox], kTextX, kTextY);
    // The panel goes behind the face here too, or it would flicker between the answer wait and
    // the pictures before and after it.
    DrawPanelAndListFrame();
    Draw(gScreenCanvas, images[kFaceAsking], kFaceX, kFaceY);
    Draw(gScreenCanvas, images[kQuestionText], kTextX, kTextY);
    Draw(gScreenCanvas, images[kAnswerText], AnswersX(), kAnswersY);
    Draw(gScreenCanvas, images[kBoxOverlay], kFaceX, kFaceY);
    Present();
}

bool cQuiz::WaitAnswer(int32_t& answer)
{
    answer = 0;
    waiting = true;
    // The picture changes only when the gauge takes a step (every five seconds) or input
    // moves the marks; between those the loop rests instead of drawing the same frame again.
    InvalidateFrame();
    int32_t shownStep = -1;
    while (PumpMessages(AccelScreen, true))
    {
        if (Elapsed() > kTimeLimitMs) break;
        const int32_t step = GaugeStep(int32_t(Elapsed()), int32_t(kTimeLimitMs));
        if (FrameDue(step != shownStep))
        {
            shownStep = step;
            DrawWaitFrame();
        }
        if (gInput.action == ActionDecide)
        {
            int32_t id = gInput.actionValue;
            if (id == 0)
            {
                uint8_t action = 0;
                PressLiveSpot();
                ReleaseLiveSpot(action, id);
            }
            ClearInput();
            if (id != 0)
            {
                answer = id;
                break;
            }
        }
        else
        {
            // Cancel and the system menu keys do nothing here; the cursor keys move the marks,
            // which the next frame shows.
            if (gInput.action != 0) InvalidateFrame();
            NavigateLiveSpots(gInput.action);
            ClearInput();
        }
    }
    waiting = false;
    return !gInput.quit;
}

bool cQuiz::ShowResult(int32_t answer)
{
    sQuizRound round;
    round.question = current.question;
    round.correct = current.correct;
    round.answer = answer;
    if (answer == current.correct)
    {
        round.sound = "maru.ogg";
        --remaining;
        round.face = remaining != 0 ? kFaceRight : kFaceCleared;
    }
    else
    {
        round.sound = "batu.ogg";
        // Ten seconds more count as elapsed.
        startTime -= kPenaltyMs;
        remaining = norm;
        round.face = kFaceWrong;
    }
    PlaySe(round.sound.c_str());
    round.remaining = remaining;
    rounds.push_back(round);

    DrawBackgroundOnScreen(images[kBackground]);
    DrawGauge(int32_t(Elapsed()), int32_t(kTimeLimitMs));
    Draw(gScreenCanvas, images[kQuestionBox], kTextX, kTextY);
    Draw(gScreenCanvas, images[kBoxBase], kFaceX, kFaceY);
    Draw(gScreenCanvas, images[round.face], kFaceX, kFaceY);
    Draw(gScreenCanvas, images[kQuestionText], kTextX, kTextY);
    Draw(gScreenCanvas, images[kAnswerText], AnswersX(), kAnswersY);
    Draw(gScreenCanvas, images[kBoxOverlay], kFaceX, kFaceY);
    if (answer != 0) Draw(gScreenCanvas, images[kMarkChosen], kButtonX, kMarkY + kRowStep * answer);
    Draw(gScreenCanvas, images[kMarkRight], kButtonX, kMarkY + kRowStep * current.correct);
    Present();

    // The picture holds for a second; frames keep running.
    const uint32_t shownAt = mPlatform::GetTicks();
    while (mPlatform::GetTicks() - shownAt < kResultMs)
    {
        if (!PumpMessages(AccelScreen, false)) return false;
        // The picture stands still: it goes out again only when input asks for a redraw.
        if (FrameDue(false)) Present();
    }
    return true;
}

bool cQuiz::RunAttempt()
{
    ActivateSpotTables(kSpotsScreen);
    gScreenSpots.Clear();
    for (int32_t n = 1; n <= 4; ++n)
        gScreenSpots.Add(3, n, "sys_qsel_item.png", kButtonX, kButtonY + kRowStep * (n - 1));
    images[kAnswerText].Clear();

    const uint32_t openedAt = mPlatform::GetTicks();
    // The gauge fills in steps during the first half of the opening and then stands still:
    // a frame is drawn when it takes a step or input asks for one.
    // Where frames are paced the screen canvas keeps the last frame, so a step of the gauge
    // alone draws only the gauge's rows anew: everything drawn on them, in the same order.
    const int32_t gaugeTop = kGaugeY;
    const int32_t gaugeBottom =
        kGaugeY + std::max(images[kGaugeBack].header.height,
                           std::min(images[kGaugeFill].header.height, kGaugeFillHeight));
    auto drawGaugeRows = [&](int32_t remainingMs)
    {
        ClearFrameRows(gScreenCanvas, gaugeTop, gaugeBottom);
        DrawRows(gScreenCanvas, images[kBackground], 0, 0, gaugeTop, gaugeBottom);
        DrawGauge(remainingMs, kOpeningFillMs);
        DrawRows(gScreenCanvas, images[kQuestionBox], kTextX, kTextY, gaugeTop, gaugeBottom);
        DrawRows(gScreenCanvas, images[kBoxBase], kFaceX, kFaceY, gaugeTop, gaugeBottom);
        DrawRows(gScreenCanvas, images[kFaceAsking], kFaceX, kFaceY, gaugeTop, gaugeBottom);
        DrawRows(gScreenCanvas, images[kBoxOverlay], kFaceX, kFaceY, gaugeTop, gaugeBottom);
    };
    InvalidateFrame();
    int32_t shownStep = INT32_MIN;
    for (;;)
    {
        const uint32_t elapsed = mPlatform::GetTicks() - openedAt;
        if (elapsed >= kOpeningMs) break;
        if (!PumpMessages(AccelScreen, false)) return false;
        // Once full the gauge stands still: a time past the fill shows the full gauge.
        const int32_t fillLeft = std::max(kOpeningFillMs - int32_t(elapsed), 0);
        const int32_t step = GaugeStep(fillLeft, kOpeningFillMs);
        const bool gaugeOnly = shownStep != INT32_MIN && step != shownStep &&
                               mPlatform::Backend().PacedFrames() && !FrameInvalid();
        if (!FrameDue(step != shownStep)) continue;
        shownStep = step;
        if (gaugeOnly)
        {
            drawGaugeRows(fillLeft);
            Present();
            continue;
        }
        DrawBackgroundOnScreen(images[kBackground]);
        DrawGauge(fillLeft, kOpeningFillMs);
        Draw(gScreenCanvas, images[kQuestionBox], kTextX, kTextY);
        Draw(gScreenCanvas, images[kBoxBase], kFaceX, kFaceY);
        Draw(gScreenCanvas, images[kFaceAsking], kFaceX, kFaceY);
        Draw(gScreenCanvas, images[kBoxOverlay], kFaceX, kFaceY);
        Present();
    }

    startTime = mPlatform::GetTicks();
    for (;;)
    {
        // Time first: an answer that completes the norm wins only within the two minutes.
        if (Elapsed() > kTimeLimitMs) return false;
        if (remaining <= 0) return true;
        if (!NextQuestion(current))
        {
            LogMessage("quiz: quiz_001.txt holds no question; the quiz is lost");
            noQuestions = true;
            return false;
        }
        ShowQuestion();
        int32_t answer = 0;
        if (!WaitAnswer(answer)) return false;
        if (!ShowResult(answer)) return false;
    }
}

int32_t cQuiz::Play(const char* face, int32_t backgroundNumber, int32_t normCount)
{
    PlayBgm("quiz.ogg", true);
    if (!renderer)
    {
        renderer = new cTextOut();
        renderer->SetFont(FaceGothic, 28, 6, false);
        renderer->colour[0] = renderer->colour[1] = renderer->colour[2] = 255;
    }
    LoadBank();
    faceName = CutAtCharacter(face ? face : "", kFaceNameLimit);
    background = backgroundNumber;
    norm = normCount;
    rounds.clear();
    noQuestions = false;

    bool won = false;
    for (;;)
    {
        remaining = norm;
        LoadImages();
        won = RunAttempt();
        FreeImages();
        // Without a single question no attempt can be won: asking again would never end.
        if (won || noQuestions) break;
        if (!PumpMessages(AccelScreen, false)) break;
        std::string text;
        mPlatform::SjisToUtf8(kContinueQuestion, text);
        bool yes = false;
        if (!AskYesNo(text.c_str(), "", yes))
        {
            LogMessage("quiz: the continue question could not be shown; the quiz ends");
            break;
        }
        if (!yes) break;
    }
    FadeOutBgm();
    ClearInput();
    return won ? 1 : 0;
}

void cQuiz::Reset()
{
    FreeImages();
    delete renderer;
    renderer = nullptr;
    bank.clear();
    rounds.clear();
    waiting = false;
    seedFixed = false;
    // The state before any seeding, so that runs after a reset draw the same numbers until a seed
    // is set.
    randomState = 1;
}
