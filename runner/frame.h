// libkolory-frame, preloaded into kolory: the environment that drives it and how it ends.
#pragma once

/* The library replaces glXSwapBuffers, glClear and glutSolidTeapot; the program itself stays
   unchanged. Swap 1 ends the first frame. Each frame asked for is read from the back buffer
   just before its swap; with frames asked for, the others step the angle as always but are
   neither drawn nor swapped, so a picture of frame N costs N steps, not N frames drawn.

   KOLORY_FRAMES       "N" saves swap N; "N:EVERY:COUNT" saves COUNT swaps EVERY apart from
                       swap N. The process ends with status 0 right after the last one.
   KOLORY_FRAME_OUT    where they go: the PNG itself for one frame, a directory of 000.png,
                       001.png, ... for more.
   KOLORY_WINDOW_FILE  a file that receives the X window's id (decimal, one line) once the
                       first frame is drawn; works with or without frames asked for.

   Unset or malformed KOLORY_FRAMES saves nothing. A frame that cannot be written ends the
   process with frameWriteFailed, after a line on stderr naming the file. */
constexpr const char* framesVar = "KOLORY_FRAMES";
constexpr const char* frameOutVar = "KOLORY_FRAME_OUT";
constexpr const char* windowFileVar = "KOLORY_WINDOW_FILE";

constexpr int frameWriteFailed = 70;
