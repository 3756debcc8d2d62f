// The expression evaluator of conditions and assignments.
#pragma once

#include <cstdint>

// Evaluates text left to right without precedence (see Expression.cpp). Never fails: an
// error is logged and the outermost value reached so far is returned. Empty text is 0.
int32_t EvaluateExpression(const char* text);
