// The environment that drives libkolory-frame, preloaded into kolory to save its frames.
#pragma once

/* "N" saves the Nth buffer swap, "N:EVERY:COUNT" saves COUNT swaps EVERY apart from the Nth;
   the process ends with status 0 right after the last one. Swap 1 is the first frame drawn. */
constexpr const char* framesVar = "KOLORY_FRAMES";
/* Where they go: the PNG itself for one frame, a directory of 000.png, 001.png, ... for more. */
constexpr const char* frameOutVar = "KOLORY_FRAME_OUT";
/* A file that receives the X window's id once the first frame is drawn. */
constexpr const char* windowFileVar = "KOLORY_WINDOW_FILE";

/* The exit status when a frame cannot be written. */
constexpr int frameWriteFailed = 70;
