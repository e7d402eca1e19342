// libkolory-frame, preloaded into kolory: the environment that drives it and how it ends.
#pragma once

/* The library replaces glXSwapBuffers, glClear, glutSolidTeapot, XMapWindow, XPeekIfEvent,
   XOpenDisplay and open; the program itself stays unchanged. Swap 1 ends the first frame.
   Each frame asked for is read from the back buffer just before its swap; with frames asked
   for, the others step the angle as always but are neither drawn nor swapped, so a picture
   of frame N costs N steps, not N frames drawn.

   KOLORY_FRAMES       "N" saves swap N; "N:EVERY:COUNT" saves COUNT swaps EVERY apart from
                       swap N. The process ends with status 0 right after the last one.
   KOLORY_FRAME_OUT    where they go: a PNG for one frame; for more, an animated GIF that
                       shows each for frameDelayCs hundredths of a second and loops for ever.
   KOLORY_FRAME_FINAL  where the picture goes once whole: KOLORY_FRAME_OUT is renamed to it
                       just before the process ends, unless it has become something other
                       than a regular file or a new name (a link, a directory, a device); the
                       picture then stays at KOLORY_FRAME_OUT, as it does when the rename fails.
   KOLORY_WINDOW_FILE  a file that receives the X window's id (decimal, one line) once the
                       first frame is drawn; works with or without frames asked for.
   KOLORY_FINDINGS_FILE  a file that gets a line for each frame saved or, with no frames asked
                       for, for the first frame, before the window's id is written: "SWAP
                       blank HASH" when no pixel differs from the white background, "SWAP
                       shows HASH" otherwise; HASH (16 hex digits) is the same for two frames
                       of the same pixels. kolory's own output is never touched.

   KOLORY_HOLD_FILE    makes the process ready ahead of its run, for ./run --watch: it is held
                       as it opens its first file, kolor.vert, the driver, the window (not
                       mapped), the context and GLEW made and the pair not yet read, until a
                       byte comes on the descriptor that KOLORY_HOLD_FD names (a pipe; one
                       written early waits there). It then reads the file named: lines
                       NAME=VALUE, each set in its environment (the variables above, read only
                       after the hold), where NAME may also be holdDirVar, the directory to
                       change to by its path (the pair as it is now, even in a directory made
                       again), holdGeometryVar, "+X+Y", where the window opens, or
                       holdPlaceOfVar, the id of a window on the same display, where the window
                       opens (as kolory-place would say it; nowhere new when it has gone). When
                       that fails, the process ends with holdFailed, after a line on stderr.
                       With KOLORY_HOLD_STDOUT_FD=N and KOLORY_HOLD_STDERR_FD=M, descriptors N
                       and M become the standard output and error at the release: what the
                       process says while held (OpenGL 2.0 missing, say) can go elsewhere
                       (nowhere) than what it says once released. A crash while held ends it
                       with holdFailed too, without a core or a signal's status.

   KOLORY_DISPLAY_FD   makes the process start before its display is known: its XOpenDisplay
                       waits for it as display_wait.h says. When none comes (the pipe closed),
                       the process ends with holdFailed, after a line on stderr.

   Whatever the environment, the window stays unmapped until its first frame is swapped to the
   screen: a pair that does not build never shows a window, and a new window shows a frame
   from the start (opened over an old one, it covers it only then).
   Unset or malformed KOLORY_FRAMES saves nothing. A frame that cannot be written ends the
   process with frameWriteFailed, after a line "SWAP unwritten REASON" in the findings file,
   or, without one, a line on stderr naming the file and the reason. */
constexpr const char* framesVar = "KOLORY_FRAMES";
constexpr const char* frameOutVar = "KOLORY_FRAME_OUT";
constexpr const char* frameFinalVar = "KOLORY_FRAME_FINAL";
constexpr const char* windowFileVar = "KOLORY_WINDOW_FILE";
constexpr const char* findingsFileVar = "KOLORY_FINDINGS_FILE";
constexpr const char* holdFileVar = "KOLORY_HOLD_FILE";
constexpr const char* holdDirVar = "KOLORY_HOLD_DIR";
constexpr const char* holdGeometryVar = "KOLORY_HOLD_GEOMETRY";
constexpr const char* holdPlaceOfVar = "KOLORY_HOLD_PLACE_OF";
constexpr const char* holdStdoutVar = "KOLORY_HOLD_STDOUT_FD";
constexpr const char* holdStderrVar = "KOLORY_HOLD_STDERR_FD";
constexpr const char* holdFdVar = "KOLORY_HOLD_FD";

constexpr int frameWriteFailed = 70;
constexpr int holdFailed = 71;
constexpr int frameDelayCs = 5;
