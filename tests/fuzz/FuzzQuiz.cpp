// Quiz files: any bytes as "quiz_001.txt", read into the question bank as a quiz command reads
// it, then twelve questions taken from it (past its end the bank is read again). Every
// question taken has four answers, texts that end inside their fields and a right answer
// numbered 1 to 4.
#include "FuzzSupport.h"

#include "spots/Quiz.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    gQuiz.Reset();
    gQuiz.FixSeed(7);
    mFuzz::PutData("quiz/quiz_001.txt", mFuzz::Bytes(data, size));
    gQuiz.LoadBank();
    cQData q;
    for (int i = 0; i < 12 && gQuiz.NextQuestion(q); ++i)
    {
        if (q.correct < 1 || q.correct > 4) std::abort();
        if (!std::memchr(q.question, 0, sizeof q.question) || q.question[0] == 0) std::abort();
        for (const char* answer : q.answers)
            if (!std::memchr(answer, 0, sizeof q.answers[0]) || answer[0] == 0) std::abort();
    }
    return 0;
}
