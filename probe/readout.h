// libkolory-probe's contract: preloaded before libkolory-frame into kolory on the probe's copy.
#pragma once

/* On the swap that KOLORY_FRAMES names (a single number, as libkolory-frame reads it), the
   frame is drawn into a framebuffer object of three buffers, which the copy's fragment shader
   writes through gl_FragData: 0 the colour, 1 the value, 2 the marker (dump.h), and into the
   window as always. The value and the marker, and the window's colour, go to the file
   KOLORY_PROBE_FILE before the swap; libkolory-frame then saves the window's frame and ends
   the process. A failure ends it with probeReadoutFailed,
   after a line on stderr. */
constexpr const char* probeFileVar = "KOLORY_PROBE_FILE";
constexpr int probeReadoutFailed = 71;
