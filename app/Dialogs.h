// The backend's modal dialogs as the game asks for them: the Yes/No question and the error
// message. Where they had to be shown in the program's own process because the small program
// that shows them is missing or cannot start, the log says so once.
#pragma once

// The question (texts UTF-8); false when it could not be shown at all.
bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes);
// The error message (texts UTF-8); false when it could not be shown.
bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8);
