// The display of a process started before its private X server has said it, for kolory (through
// libkolory-frame) and for kolory-check, which start beside the server's start.
#pragma once

/* With KOLORY_DISPLAY_FD=N in the environment, the process starts before its display is known:
   awaitDisplay first loads the software driver that Mesa's GLX loads for a display without DRI,
   as Mesa's loader loads it (a second dlopen of the same file then only finds it; nothing when
   the environment makes Mesa look elsewhere or load another, or when the build found none), and
   Mesa's GLX itself, as libglvnd loads it for the private server's vendor, so that their load
   goes on beside the server's start. It then waits for a line ":N" on descriptor
   N (a pipe), which becomes DISPLAY, closes N, drops the variable and returns true; it returns
   false when no line came (the pipe closed), and at once when the variable is not set. */
bool awaitDisplay();

constexpr const char* displayFdVar = "KOLORY_DISPLAY_FD";
