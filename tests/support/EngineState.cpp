#include "support/EngineState.h"

#include <gtest/gtest.h>

namespace
{

class cEngineReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { ResetEngineState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ResetEngineState(); }
};

// Registered before main runs, so it wraps every test of the program.
const bool kRegistered = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new cEngineReset);
    return true;
}();

} // namespace
