// Statement lines (".keyword arguments"): control flow, choices, the page break, and the
// hand-over of every other keyword to the command table.
#pragma once

class cScript;

// text is the line after its first "."; it lies in the context's line buffer.
bool ExecuteStatement(cScript& context, char* text);
// Skips the next line, or the next bracketed block, from the context's line.
bool SkipStatement(cScript& context);
