// Reading aids of this player's own, each behind a bit of the configuration block's options:
// self-voicing (the lines, the choices and what has the focus read aloud by the desktop's
// speech service) and each shown line copied to the clipboard. With both bits clear every
// call here does nothing.
//
// Texts are Shift-JIS, as the game gives them, with the message window's markup removed.
#pragma once

#include <cstdint>
#include <string>

// A text line as the message window shows it. Self-voicing reads it, the name first, when
// speak is true (the caller says false for a line whose own voice is heard); the clipboard
// takes it as "Name「text」", or the text alone for narration.
void ShowLineAids(const char* name, const char* text, bool speak);
// While self-voicing reads the line shown last: the automatic advance waits for it. It ends
// when the service says the speech ended, the reader stops it, the service is lost, or after
// ReadingTimeLimitMs from when the line was handed over (now and that moment are the
// platform's ticks).
bool LineBeingRead(uint32_t now);
// Reads texts aloud in place of whatever is being read: a choice's items as it appears, a
// question and its answers.
void SpeakReplacing(const std::string& text);
// What has the focus changed (the item under the pointer or the cursor keys); an empty text
// says nothing has the focus now. The same text twice in a row is read once.
void AnnounceFocus(const std::string& text);
// The focus is on that text already, without reading it: a screen that reads its whole
// content as it opens does not read the item under the pointer over it.
void TakeFocusSilently(const std::string& text);
// The reader moved on: what is being read stops.
void StopReading();
// The V key and the popup menu: self-voicing on or off, kept in the configuration file.
void ToggleSelfVoicing();
void ToggleClipboardLines();

// "Name「text」", or the text alone when the name is empty (Shift-JIS).
std::string SpeakerLine(const char* name, const char* text);
// The speech rate for the text speed 0 (slow) to 10 (fast): -50 to 50, 0 at the default 5.
int32_t SpeechRateFor(int32_t textSpeed);
// How long a text (UTF-8) may take to be read before it counts as read all the same.
uint32_t ReadingTimeLimitMs(const std::string& utf8);

// Ends the speech connection (shutdown), and the log entry about a missing service may be
// written again (tests).
void ShutdownReaderAids();
