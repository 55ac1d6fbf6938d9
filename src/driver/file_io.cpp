#include "driver/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace driver {

int write_piece(const char* path, const char* data, size_t length, bool truncate) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    const int fd = open(path, flags, 0644);
    if (fd < 0) return 0;
    int ok = 1;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, data + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = 0;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = 0;
    return ok;
}

}  // namespace driver
