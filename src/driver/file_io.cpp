#include "driver/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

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

namespace {

// The path made absolute, with its existing part resolved (symbolic links, "."
// and "..") and the rest tidied; only made absolute and tidied when resolving
// fails. Absolute first: a relative path with no existing part would be left
// relative, and "r.txt" would not meet "./r.txt".
std::filesystem::path normal_form(const char* path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::filesystem::path(path).lexically_normal();
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

}  // namespace

bool same_existing_file(const char* a, const char* b) {
    struct stat info_a, info_b;
    return stat(a, &info_a) == 0 && stat(b, &info_b) == 0 && info_a.st_dev == info_b.st_dev &&
           info_a.st_ino == info_b.st_ino;
}

bool same_file_or_path(const char* a, const char* b) {
    struct stat info;
    const bool a_exists = stat(a, &info) == 0;
    const bool b_exists = stat(b, &info) == 0;
    if (a_exists || b_exists) return same_existing_file(a, b);
    return normal_form(a) == normal_form(b);
}

}  // namespace driver
