// libkolory-probe's contract: preloaded after libkolory-frame into kolory on the probe's copy.
#pragma once

/* libkolory-frame, asked for one frame (KOLORY_FRAMES=N), lets only that frame's clear, teapot
   and swap through to this library, which comes after it. That frame is drawn into a
   framebuffer object of three buffers, which the copy's fragment shader writes through
   gl_FragData: 0 the colour, 1 the value, 2 the marker (dump.h); and into the window as
   always. The value, the marker and the window's colour go to the file KOLORY_PROBE_FILE at
   the swap; libkolory-frame saves the window's frame and ends the process. A failure ends it
   with probeReadoutFailed, after a line on stderr. */
constexpr const char* probeFileVar = "KOLORY_PROBE_FILE";
constexpr int probeReadoutFailed = 71;
