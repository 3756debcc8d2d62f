// The quiz: a timed mini-game of multiple-choice questions from "quiz\quiz_001.txt". The
// player must answer the norm of questions right in a row within two minutes; a wrong answer
// resets the streak and costs ten seconds. A lost attempt asks whether to continue. The
// outcome, 1 cleared and 0 failed, goes to the script (its variable "QUIZ").
#pragma once

#include "gfx/Sprite.h"
#include "gfx/TextOut.h"

#include <cstdint>
#include <string>
#include <vector>

// One question: the text, four answers for the answer numbers 1 to 4, the right one's number.
struct cQData
{
    char question[1000];
    char answers[4][1000];
    int32_t correct;
};

// What happened to one question, for those who watch the quiz (tests, the log).
struct sQuizRound
{
    std::string question;
    int32_t correct = 0;
    int32_t answer = 0; // 0: no answer in time
    int32_t face = 0;   // the picture shown with the result (4, 5 or 7)
    std::string sound;
    int32_t remaining = 0; // right answers still needed afterwards
};

class cQuiz
{
  public:
    static constexpr int32_t kImageCount = 14;
    static constexpr uint32_t kTimeLimitMs = 120000;
    static constexpr uint32_t kPenaltyMs = 10000;

    cQuiz() = default;
    cQuiz(const cQuiz&) = delete;
    cQuiz& operator=(const cQuiz&) = delete;

    // Runs the whole quiz (attempts and the continue question); 1 when the last attempt was
    // won, else 0.
    int32_t Play(const char* faceName, int32_t background, int32_t norm);
    // Reloads the question file into the bank and shuffles it.
    void LoadBank();
    // Takes the next question from the bank's end, reloading an empty bank first. False when
    // the question file yields no question at all.
    bool NextQuestion(cQData& out);
    // One attempt; true when the norm was met in time.
    bool RunAttempt();

    // The random source: seeded from the backend (the clock on the desktop) at every load unless
    // a test fixed the seed.
    void SeedRandom(uint32_t seed);
    void FixSeed(uint32_t seed);

    // Observations: the bank as loaded, the rounds played since Play began, the question
    // waiting for an answer (null when none is).
    const std::vector<cQData>& Bank() const { return bank; }
    const std::vector<sQuizRound>& Rounds() const { return rounds; }
    const cQData* OpenQuestion() const { return waiting ? &current : nullptr; }
    int32_t Remaining() const { return remaining; }
    // Frees the images, the renderer and the bank (shutdown; tests).
    void Reset();

  private:
    int32_t Rand();
    void LoadImages();
    void FreeImages();
    void DrawGauge(int32_t elapsed, int32_t total);
    // Where the answer texts go: right of the marks, however wide they are.
    int32_t AnswersX() const;
    // The panel behind the face and the strips above and below the answer list, all cut
    // from the message box so that its four rounded corners frame them.
    void DrawPanelAndListFrame();
    // One frame of the answer wait, drawn whole and presented.
    void DrawWaitFrame();
    void ShowQuestion();
    // Self-voicing: the question and its four answers, each answer spot labelled with its text.
    void ReadQuestionAloud();
    bool WaitAnswer(int32_t& answer);
    bool ShowResult(int32_t answer);
    uint32_t Elapsed() const;

    cSprite images[kImageCount];
    cTextOut* renderer = nullptr;
    std::vector<cQData> bank;
    std::vector<sQuizRound> rounds;
    cQData current{};
    bool waiting = false;
    bool noQuestions = false;

    std::string faceName;
    int32_t background = 0;
    int32_t norm = 0;
    int32_t remaining = 0;
    uint32_t startTime = 0;

    uint32_t randomState = 1;
    bool seedFixed = false;
};

extern cQuiz gQuiz;
