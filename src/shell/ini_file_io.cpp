// Loading and saving INI files: bounded reads of regular files only, and
// saves that replace the file whole or not at all.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "shell/ini_file.h"

namespace {

std::string failure(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

// Reads up to `limit` bytes; false on a read error.
bool read_bounded(int fd, size_t limit, std::string& out) {
    out.resize(limit);
    size_t got = 0;
    while (got < limit) {
        ssize_t n = ::read(fd, out.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return true;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new file beside `path` that no one else has, never through an
// existing name or link. Returns its descriptor (or -1 with errno set).
int create_temporary(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

IniLoad ini_load(const std::string& path, IniFile& ini, std::string& error) {
    ini = IniFile{};
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return IniLoad::missing;
        error = failure("cannot open", path, errno);
        return IniLoad::failed;
    }
    struct stat st;
    std::string bytes;
    IniLoad result = IniLoad::read;
    if (::fstat(fd, &st) != 0) {
        error = failure("cannot examine", path, errno);
        result = IniLoad::failed;
    } else if (!S_ISREG(st.st_mode)) {
        error = "not a regular file: " + path;
        result = IniLoad::failed;
    } else if (!read_bounded(fd, INI_MAX_BYTES, bytes)) {
        error = failure("cannot read", path, errno);
        result = IniLoad::failed;
    }
    ::close(fd);
    if (result == IniLoad::read) ini = ini_parse(bytes);
    return result;
}

bool ini_save(const std::string& path, const IniFile& ini, std::string& error) {
    struct stat old;
    bool keep_mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::string temporary;
    int fd = create_temporary(path, temporary);
    if (fd < 0) {
        error = failure("cannot create a temporary file beside", path, errno);
        return false;
    }
    const char* step = nullptr;
    if (keep_mode && ::fchmod(fd, old.st_mode & 07777) != 0) {
        step = "cannot set the mode of";
    } else if (!write_all(fd, ini_text(ini))) {
        step = "cannot write";
    } else if (::fsync(fd) != 0) {
        step = "cannot sync";
    }
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "cannot write";
        err = errno;
    }
    if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) {
        step = "cannot replace";
        err = errno;
    }
    if (step) {
        error = failure(step, path, err);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename lasts through a crash only once the directory is synced.
    int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
