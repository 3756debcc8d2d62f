#include "spots/Quiz.h"
#include "spots/SpotsFixture.h"

#include "script/Commands.h"
#include "script/Variables.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

class cQuizTest : public cSpotsFixture
{
  protected:
    void SetUp() override
    {
        cSpotsFixture::SetUp();
        gQuiz.Reset();
        gQuiz.FixSeed(12345);
        // Frames of a tenth of a second keep the two-minute timer quick to run through.
        backend.frameMs = 100;
        WriteFrames("sys_qsel_item.png", 550, 40, {{64, 64, 64}, {0, 96, 0}, {0, 0, 96}});
        backend.probe = [this](const uint8_t*, uint32_t) { AnswerIfAsked(); };
    }
    void TearDown() override
    {
        backend.probe = nullptr;
        gQuiz.Reset();
        cSpotsFixture::TearDown();
    }

    // Writes quiz\quiz_001.txt with the lines ended by CR LF.
    void Questions(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        temp.Write("data/quiz/quiz_001.txt", text);
    }

    // A bank of n questions "q<i>" with right answer "r<i>" and three wrong ones.
    void QuestionBank(int n)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i)
            lines.insert(lines.end(),
                         {"Q:q" + std::to_string(i), "A:r" + std::to_string(i), "1:w", "2:x", "3:y", ""});
        Questions(lines);
    }

    // The answers the player gives, in turn: 'r' right, 'w' wrong, '-' none (the time runs out).
    std::string plan;
    size_t answeredRound = SIZE_MAX;

    // Clicks the planned answer once the quiz waits for one.
    void AnswerIfAsked()
    {
        const cQData* open = gQuiz.OpenQuestion();
        const size_t round = gQuiz.Rounds().size();
        if (!open || round == answeredRound || round >= plan.size()) return;
        const char what = plan[round];
        if (what == '-') return; // leaves the question open until the time is up
        answeredRound = round;
        const int32_t n = what == 'r' ? open->correct : open->correct % 4 + 1;
        PointAt(300, 400 + 40 * (n - 1) + 20);
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MouseDown;
        ev.button = mPlatform::MouseLeft;
        ev.x = 300;
        ev.y = 400 + 40 * (n - 1) + 20;
        backend.Inject(ev);
        ev.type = mPlatform::eEventType::MouseUp;
        backend.Inject(ev);
    }

    std::vector<std::string> BankQuestions() const
    {
        std::vector<std::string> out;
        for (const cQData& q : gQuiz.Bank())
            out.push_back(q.question);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(cQuizTest, QuestionFileIsReadByItsBlockRules)
{
    using tLines = std::vector<std::string>;
    const struct
    {
        const char* what;
        tLines file;
        tLines questions;
    } cases[] = {
        {"separated blocks", {"Q:a", "A:b", "x:c", "", "Q:d", "A:e", "y:f", "end"}, {"a", "d"}},
        {"a block runs into the next question", {"Q:a", "A:b", "x:c", "Q:d", "A:e", "y:f"}, {"a"}},
        {"Q without an A line", {"Q:a", "B:b", "Q:c", "A:d", "w:e"}, {"c"}},
        {"Q without a colon", {"Qa", "Q:x", "Q:c", "A:d", "w:e"}, {"c"}},
        {"no wrong answer", {"Q:a", "A:b", "", "Q:c", "A:d", "w:e"}, {"c"}},
        {"an empty answer", {"Q:a", "A:", "w:e", "", "Q:c", "A:d", "w:"}, {}},
        {"lines outside blocks", {"hello", "A:b", "w:x", "Q:c", "A:d", "w:e"}, {"c"}},
    };
    for (const auto& c : cases)
    {
        Questions(c.file);
        gQuiz.LoadBank();
        EXPECT_EQ(BankQuestions(), c.questions) << c.what;
    }

    // Running into the next question: its lines become wrong answers of the first.
    Questions({"Q:a", "A:b", "x:c", "Q:d", "A:e", "y:f"});
    gQuiz.LoadBank();
    ASSERT_EQ(gQuiz.Bank().size(), 1u);
    std::set<std::string> answers;
    for (const char* a : gQuiz.Bank()[0].answers)
        answers.insert(a);
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers.count("b") && answers.count("c"));
    EXPECT_EQ(gQuiz.Bank()[0].answers[gQuiz.Bank()[0].correct - 1], std::string("b"));
}

TEST_F(cQuizTest, OneWrongAnswerIsShownThreeTimes)
{
    Questions({"Q:a", "A:right", "x:wrong"});
    for (int load = 0; load < 8; ++load)
    {
        gQuiz.LoadBank();
        ASSERT_EQ(gQuiz.Bank().size(), 1u);
        const cQData& q = gQuiz.Bank()[0];
        ASSERT_GE(q.correct, 1);
        ASSERT_LE(q.correct, 4);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(std::string(q.answers[n - 1]), n == q.correct ? "right" : "wrong");
    }
}

TEST_F(cQuizTest, OverLongLinesAreCutAtTheirBounds)
{
    const std::string longText(1500, 'q');
    std::vector<std::string> lines = {"Q:" + longText, "A:" + longText, "x:" + std::string(150, 'w')};
    // A wrong-answer line is read to 99 bytes: a double-byte character across the cut goes whole.
    lines.push_back("y:" + std::string(96, 'v') + "\x82\xA0");
    for (int i = 0; i < 120; ++i)
        lines.push_back("z:" + std::to_string(i));
    Questions(lines);
    gQuiz.LoadBank();
    ASSERT_EQ(gQuiz.Bank().size(), 1u);
    const cQData& q = gQuiz.Bank()[0];
    EXPECT_EQ(std::strlen(q.question), 997u);
    EXPECT_EQ(std::strlen(q.answers[q.correct - 1]), 997u);
    EXPECT_NE(Log().find("longer than 999 bytes"), std::string::npos) << Log();
    EXPECT_NE(Log().find("more than 100 wrong answers"), std::string::npos) << Log();
    for (const char* a : q.answers)
    {
        const size_t expected = a[0] == 'w' ? 97u : a[0] == 'v' ? 96u : std::strlen(a);
        EXPECT_EQ(std::strlen(a), expected) << a;
    }
}

TEST_F(cQuizTest, NormOfZeroIsWonRightAfterTheOpening)
{
    QuestionBank(2);
    const uint32_t start = Now();
    EXPECT_EQ(gQuiz.Play("hero", 1, 0), 1);
    EXPECT_TRUE(gQuiz.Rounds().empty());
    EXPECT_EQ(backend.yesNoShown, 0);
    EXPECT_GE(Now() - start, 3000u);
    EXPECT_LT(Now() - start, 3500u);
}

TEST_F(cQuizTest, WrongAnswerResetsTheStreakAndCostsTenSeconds)
{
    QuestionBank(20);
    plan = "rrrwrrrrr";
    EXPECT_EQ(gQuiz.Play("hero", 1, 5), 1);
    const auto& rounds = gQuiz.Rounds();
    ASSERT_EQ(rounds.size(), 9u);
    const int32_t remaining[] = {4, 3, 2, 5, 4, 3, 2, 1, 0};
    for (size_t i = 0; i < rounds.size(); ++i)
    {
        EXPECT_EQ(rounds[i].remaining, remaining[i]) << i;
        const bool right = plan[i] == 'r';
        EXPECT_EQ(rounds[i].sound, right ? "maru.ogg" : "batu.ogg") << i;
        EXPECT_EQ(rounds[i].face, !right ? 5 : remaining[i] != 0 ? 7 : 4) << i;
    }
    EXPECT_EQ(backend.yesNoShown, 0);
}

TEST_F(cQuizTest, PenaltiesShortenTheTwoMinutes)
{
    // Answering wrong at once: each answer takes a frame or two and a second of result, and
    // costs ten seconds, so the attempt ends after about eleven answers, not a hundred.
    QuestionBank(30);
    plan = std::string(200, 'w');
    EXPECT_EQ(gQuiz.Play("hero", 1, 3), 0);
    EXPECT_GE(gQuiz.Rounds().size(), 10u);
    EXPECT_LE(gQuiz.Rounds().size(), 12u);
}

TEST_F(cQuizTest, TimeoutCountsAsWrongAndNoEndsTheQuiz)
{
    QuestionBank(3);
    backend.frameMs = 1000;
    plan = "-";
    EXPECT_EQ(gQuiz.Play("hero", 1, 2), 0);
    ASSERT_EQ(gQuiz.Rounds().size(), 1u);
    EXPECT_EQ(gQuiz.Rounds()[0].answer, 0);
    EXPECT_EQ(gQuiz.Rounds()[0].sound, "batu.ogg");
    EXPECT_EQ(gQuiz.Rounds()[0].face, 5);
    EXPECT_EQ(backend.yesNoShown, 1);
    EXPECT_EQ(backend.lastYesNoText,
              "\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x86\xE3\x82\xA3\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC"
              "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F"); // コンティニューしますか？
    EXPECT_EQ(backend.lastYesNoTitle, "");
}

TEST_F(cQuizTest, YesStartsAFreshAttemptFromTheSameBank)
{
    QuestionBank(6);
    backend.frameMs = 1000;
    backend.yesNoAnswers = {true};
    plan = "r-rr";
    EXPECT_EQ(gQuiz.Play("hero", 1, 2), 1);
    const auto& rounds = gQuiz.Rounds();
    ASSERT_EQ(rounds.size(), 4u);
    EXPECT_EQ(rounds[1].answer, 0);    // the first attempt ran out of time after one right answer
    EXPECT_EQ(rounds[2].remaining, 1); // the second starts with the streak reset
    // Questions come from the same bank: no question twice.
    std::set<std::string> asked;
    for (const sQuizRound& r : rounds)
        asked.insert(r.question);
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(gQuiz.Bank().size(), 2u);
    EXPECT_EQ(backend.yesNoShown, 1);
}

TEST_F(cQuizTest, MoreQuestionsThanTheFileHoldsReloadTheBank)
{
    QuestionBank(2);
    plan = "rrrrr";
    EXPECT_EQ(gQuiz.Play("hero", 1, 5), 1);
    std::set<std::string> asked;
    for (const sQuizRound& r : gQuiz.Rounds())
        asked.insert(r.question);
    EXPECT_EQ(gQuiz.Rounds().size(), 5u);
    EXPECT_EQ(asked, (std::set<std::string>{"q0", "q1"}));
}

TEST_F(cQuizTest, QuizWithoutQuestionsIsLostWithoutAsking)
{
    for (bool empty : {false, true})
    {
        if (empty) Questions({"no questions here"});
        backend.yesNoAnswers = {true, true, true};
        EXPECT_EQ(gQuiz.Play("hero", 1, 3), 0) << empty;
        EXPECT_EQ(backend.yesNoShown, 0) << empty;
    }
    EXPECT_NE(Log().find("holds no question"), std::string::npos) << Log();
}

TEST_F(cQuizTest, CustomCommandStoresTheOutcomeInQuiz)
{
    temp.Write("data/flags.txt", "L0=QUIZ\r");
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    QuestionBank(1);
    SetVariable("QUIZ", 7);
    EXPECT_TRUE(DispatchCommand("custom", "hero 1 0"));
    EXPECT_EQ(GetVariable("QUIZ"), 1);
    EXPECT_TRUE(DispatchCommand("custom", "hero 1 1")); // nobody answers; No to continuing
    EXPECT_EQ(GetVariable("QUIZ"), 0);
    ResetVariables();
}

TEST_F(cQuizTest, GaugeShrinksInStepsAndJumpsTenSecondsOnAWrongAnswer)
{
    QuestionBank(4);
    WriteFrames("quiz_gage_1.png", 740, 110, {{255, 255, 255}});
    plan = "wr";
    // The gauge's left edge in every frame of an answer wait, per question.
    std::vector<std::vector<int>> edges(2);
    backend.probe = [&](const uint8_t* frame, uint32_t)
    {
        const size_t round = gQuiz.Rounds().size();
        if (gQuiz.OpenQuestion() && round < edges.size())
        {
            const uint8_t* row = frame + size_t(276 + 55) * kScreenWidth * 3;
            int edge = -1;
            for (int x = 34; x < 774 && edge < 0; ++x)
                if (row[x * 3] == 255 && row[x * 3 + 1] == 255 && row[x * 3 + 2] == 255) edge = x;
            edges[round].push_back(edge);
        }
        AnswerIfAsked();
    };
    EXPECT_EQ(gQuiz.Play("hero", 1, 1), 1);
    ASSERT_FALSE(edges[0].empty());
    ASSERT_FALSE(edges[1].empty());
    // At the start the fill is whole; it moves in steps of 30.5 pixels.
    EXPECT_EQ(edges[0].front(), 34);
    auto isStep = [](int edge)
    {
        for (int k = 0; k <= 24; ++k)
            if (34 + k * 732 / 24 == edge) return true;
        return false;
    };
    for (const auto& question : edges)
        for (int edge : question)
            EXPECT_TRUE(isStep(edge)) << edge;
    // A second of result and ten seconds of penalty: two or three steps, never less.
    const int jump = edges[1].front() - edges[0].back();
    EXPECT_GE(jump, 61);
    EXPECT_LE(jump, 92);
}

TEST_F(cQuizTest, MarksNeverCoverTheAnswersAndTheBoxFramesEveryPicture)
{
    QuestionBank(4);
    // Marks 40 pixels wide, wider than the 26 between the buttons' edge and the texts.
    WriteFrames("quiz_icon_ans.png", 40, 40, {{255, 0, 0}});
    WriteFrames("quiz_icon_sel.png", 40, 40, {{0, 0, 255}});
    // A box with one transparent pixel in each corner, as a rounded frame has.
    const std::array<uint8_t, 3> kBox = {10, 20, 30};
    WriteRgba("sys_msgbox_base.png", 750, 200,
              [](uint32_t x, uint32_t y)
              {
                  const bool corner = (x == 0 || x == 749) && (y == 0 || y == 199);
                  return std::array<uint8_t, 4>{10, 20, 30, uint8_t(corner ? 0 : 255)};
              });
    plan = "wr";
    int waits = 0, results = 0;
    backend.probe = [&](const uint8_t* frame, uint32_t)
    {
        auto at = [&](int x, int y)
        {
            const uint8_t* p = frame + (size_t(y) * kScreenWidth + x) * 3;
            return std::array<uint8_t, 3>{p[2], p[1], p[0]};
        };
        const bool waiting = gQuiz.OpenQuestion() != nullptr;
        const bool result = !waiting && !gQuiz.Rounds().empty();
        if (waiting || result)
        {
            // The panel behind the face is in every picture.
            EXPECT_EQ(at(100, 480), kBox) << (waiting ? "wait" : "result");
            ++(waiting ? waits : results);
        }
        if (waiting)
        {
            // The strips above and below the list end in the box's own corners.
            EXPECT_EQ(at(500, 390), kBox);
            EXPECT_EQ(at(500, 570), kBox);
            EXPECT_EQ(at(773, 380), (std::array<uint8_t, 3>{0, 0, 0}));
            EXPECT_EQ(at(773, 579), (std::array<uint8_t, 3>{0, 0, 0}));
        }
        if (result)
        {
            // The marks stay at the buttons' edge; the white answer texts start after them.
            int firstInk = kScreenWidth;
            for (int y = 400; y < 560; ++y)
                for (int x = 224; x < 400; ++x)
                    if (at(x, y) == (std::array<uint8_t, 3>{255, 255, 255})) firstInk = std::min(firstInk, x);
            EXPECT_GE(firstInk, 264);
            EXPECT_LT(firstInk, 300);
            const int32_t correct = gQuiz.Rounds().back().correct;
            EXPECT_EQ(at(226, 360 + 40 * correct + 20), (std::array<uint8_t, 3>{255, 0, 0}));
        }
        AnswerIfAsked();
    };
    EXPECT_EQ(gQuiz.Play("hero", 1, 1), 1);
    EXPECT_GT(waits, 0);
    EXPECT_GT(results, 0);
}

// Where frames are paced, the answer wait draws a frame when the gauge takes a step or input
// comes, not at every rest: a question left open for the whole two minutes shows about one
// frame per step, and each of those frames shows the gauge's new step.
TEST_F(cQuizTest, AnswerWaitAtRestDrawsOnlyTheGaugeSteps)
{
    QuestionBank(3);
    backend.pacedFrames = true;
    WriteFrames("quiz_gage_1.png", 740, 110, {{255, 255, 255}});
    plan = "-";
    std::vector<int> edges;
    backend.probe = [&](const uint8_t* frame, uint32_t)
    {
        if (!gQuiz.OpenQuestion()) return;
        const uint8_t* row = frame + size_t(276 + 55) * kScreenWidth * 3;
        int edge = -1;
        for (int x = 34; x < 774 && edge < 0; ++x)
            if (row[x * 3] == 255 && row[x * 3 + 1] == 255 && row[x * 3 + 2] == 255) edge = x;
        edges.push_back(edge);
    };
    const uint64_t waitsBefore = backend.eventWaits;
    EXPECT_EQ(gQuiz.Play("hero", 1, 2), 0);
    // The loop rested between frames: thousands of rests, a few dozen frames.
    EXPECT_GT(backend.eventWaits - waitsBefore, 1000u);
    ASSERT_GE(edges.size(), 24u);
    EXPECT_LE(edges.size(), 30u);
    // Every frame after the first moved the gauge on.
    for (size_t i = 1; i < edges.size(); ++i)
        EXPECT_GT(edges[i], edges[i - 1]) << "frame " << i;
}

// Where frames are paced, a step of the opening's gauge draws only the gauge's rows again on
// the frame before. Every frame that goes out must still be one of the whole pictures the
// opening draws where every frame is drawn whole, and every step must go out.
TEST_F(cQuizTest, OpeningGaugeStepsShowTheWholePictureOfTheirStep)
{
    QuestionBank(3);
    WriteRgba("bg_01.png", 800, 600,
              [](uint32_t x, uint32_t y) {
                  return std::array<uint8_t, 4>{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255};
              });
    WriteRgba("quiz_gage_0.png", 760, 120,
              [](uint32_t x, uint32_t y) {
                  return std::array<uint8_t, 4>{0, 0, 200, uint8_t((x + y) % 200)};
              });
    WriteFrames("quiz_gage_1.png", 740, 110, {{255, 255, 255}});
    WriteRgba("sys_msgbox_base.png", 750, 200,
              [](uint32_t x, uint32_t) {
                  return std::array<uint8_t, 4>{10, 20, 30, uint8_t(x % 256)};
              });
    WriteRgba("sys_qbox.png", 700, 300,
              [](uint32_t, uint32_t y) {
                  return std::array<uint8_t, 4>{90, 0, 90, uint8_t(y % 256)};
              });
    backend.frameMs = 16;
    auto playOpening = [&](bool paced)
    {
        std::vector<size_t> frames;
        gQuiz.Reset();
        gQuiz.FixSeed(12345);
        backend.pacedFrames = paced;
        plan = "rr";
        answeredRound = SIZE_MAX;
        bool asked = false;
        backend.probe = [&](const uint8_t* frame, uint32_t)
        {
            asked = asked || gQuiz.OpenQuestion();
            if (!asked)
                frames.push_back(std::hash<std::string_view>{}(
                    std::string_view(reinterpret_cast<const char*>(frame), kFrameBytes)));
            AnswerIfAsked();
        };
        EXPECT_EQ(gQuiz.Play("hero", 1, 2), 1);
        return frames;
    };
    const std::vector<size_t> whole = playOpening(false);
    const std::vector<size_t> paced = playOpening(true);
    const std::set<size_t> pictures(whole.begin(), whole.end());
    ASSERT_GE(pictures.size(), 24u) << "a picture per step of the gauge";
    EXPECT_EQ(std::set<size_t>(paced.begin(), paced.end()), pictures);
    EXPECT_LE(paced.size(), pictures.size() + 1) << "paced: a frame per step, none once the gauge is full";
}

// Only a background that covers the whole screen opaquely stands in for clearing it: around a
// missing, smaller or translucent one the quiz shows black, not what the screen held before.
TEST_F(cQuizTest, ScreenIsClearedAroundABackgroundThatDoesNotCoverIt)
{
    QuestionBank(3);
    for (const int kind : {0, 1, 2})
    {
        if (kind == 1) WriteFrames("bg_01.png", 400, 300, {{200, 100, 50}});
        if (kind == 2)
            WriteRgba("bg_01.png", 800, 600,
                      [](uint32_t, uint32_t) {
                          return std::array<uint8_t, 4>{200, 100, 50, 128};
                      });
        gQuiz.Reset();
        gQuiz.FixSeed(12345);
        const uint8_t grey[3] = {77, 77, 77};
        FillFrame(gScreenCanvas, grey);
        plan = "rr";
        answeredRound = SIZE_MAX;
        int notBlack = 0, frames = 0;
        backend.probe = [&](const uint8_t* frame, uint32_t)
        {
            ++frames;
            // Blue, green, red: black, or the half-transparent picture over black (about 25,
            // 50, 100; over the grey it would be about 63, 89, 139).
            const uint8_t* p = frame + (size_t(590) * kScreenWidth + 5) * 3;
            if (kind == 2 ? p[0] > 40 || p[1] > 70 : p[0] + p[1] + p[2] != 0) ++notBlack;
            AnswerIfAsked();
        };
        EXPECT_EQ(gQuiz.Play("hero", 1, 2), 1);
        EXPECT_GT(frames, 0);
        EXPECT_EQ(notBlack, 0) << "background kind " << kind;
    }
}
