#pragma once
// What the web host asks of the page around the canvas (web/page.js): each call is one small
// function of the page's `space4Page` object.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::page {

// Rows first..first+count-1 of a 640x480 picture, four bytes a pixel (red, green, blue, alpha),
// onto the canvas.
void showRows(const uint8_t* rgba, int first, int count);
// A parameter of the page's address (?seed=7&nosound=1, or the same after #), decoded; nothing
// when absent.
std::optional<std::string> parameter(const char* name);
// The key script to type before the player has the keyboard: the address's keys=, or one given
// to the page by code running in it; nothing when there is none.
std::optional<std::string> keyScript();
// The player's volume setting, 0..100 (0 while the page is muted).
int volume();
// The page's title gets its " script done" ending.
void markScriptDone();
// A line for the player under the canvas (errors, the end of the program).
void tell(const std::string& text);
void toggleFullscreen();
// Mono 16-bit samples at the audio output's rate.
void playSamples(const int16_t* samples, size_t count);
// Creates (or resumes) the audio output; made from a key event so the browser allows it. Gives
// the output's sample rate, 0 where the browser has no audio output.
int startAudio();
// Whether the player wants the game held while the tab is hidden, and it is hidden now.
bool pauseWanted();
void audioPaused(bool paused);
// Copies drive C: into the browser's lasting storage.
void persistDriveC();
// The same copy, waited for: 0 once it is made, or an errno (ENOSPC: the browser's storage for
// the page is full; EIO: any other failure). A failed copy puts drive C: back as the lasting
// storage holds it, where that can be read, so the drive is what a reload of the page will find.
int keepDriveC();
// The narrator's utterance: text for the live region that screen readers read, spoken (the
// same, its symbols named) by the browser's voice when the player has asked for it.
void speak(const std::string& text, const std::string& spoken);
// The browser's voice falls silent.
void hush();
// Whether the player has the narrator on (the "speech" box, or speech= in the address).
bool speechOn();

// Hands the thread to the browser for ms milliseconds, or until wake() is called from an event
// handler meanwhile; true when woken early.
bool sleepOrWake(unsigned ms);
void wake();

}  // namespace platform::page
