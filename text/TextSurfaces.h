// The drawing surfaces of the text window, for the screens that draw over them and for tests.
#pragma once

#include "text/MsgBox.h"
#include "text/NovelBox.h"

cMsgBox& TextBoxA();
cMsgBox& TextBoxB();
cNovelBox& TextPage();
// The box drawn last while a line waits: 0 = A, 1 = B.
int32_t FrontTextBox();
