// Shader source loader: a file read whole into a zero-terminated heap buffer.
#include "loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

/* The file's bytes, unchanged, followed by one zero byte; null when it cannot be read.
   Only a regular file is read: its size is known before reading. A directory also
   opens on Linux, and a pipe, FIFO or device has no size to trust (a FIFO without
   a writer would even block the start forever), so those count as not loaded.
   O_NONBLOCK lets a FIFO open without waiting; it changes nothing for regular files. */
char* loadTextFile(const char* fileName)
{
    int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE* plik = fdopen(fd, "rb");
    if (!plik) {
        close(fd);
        return nullptr;
    }

    long end = -1;
    if (std::fseek(plik, 0, SEEK_END) == 0)
        end = std::ftell(plik);
    if (end < 0 || std::fseek(plik, 0, SEEK_SET) != 0) {
        std::fclose(plik);
        return nullptr;
    }
    unsigned long fSize = static_cast<unsigned long>(end);

    char* buff = static_cast<char*>(std::malloc(fSize + 1));
    if (!buff) {
        std::fclose(plik);
        return nullptr;
    }
    // A file that shrank since its size was taken ends where its bytes end.
    size_t got = std::fread(buff, 1, fSize, plik);
    buff[got] = '\0';
    std::fclose(plik);
    return buff;
}
