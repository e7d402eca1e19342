// The one PNG writer of the project: libkolory-frame's frames and the tests' captures.
#pragma once

/* Writes 8-bit RGB rows to `path`. `rowStride` is the distance in bytes from one row to the
   next; a negative one writes the rows bottom up, as OpenGL reads them. False on any failure. */
bool writeRgbPng(const char* path, unsigned width, unsigned height, const unsigned char* rgb,
                 int rowStride);
