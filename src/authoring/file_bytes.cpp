/*
 * Reads whole input files under a size limit and writes output files, turning each failure into a
 * FileError with a readable message. Inputs pass through open_input, which accepts regular files
 * only, and read_all, which enforces the limit while reading. OutputSet writes each file under a
 * temporary name, renames it, and records what it made; its destructor removes the recorded files
 * and directories unless commit was called first.
 */
#include "authoring/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/word_code.h"
#include "package/sections.h"
#include "picture/frame_buffer.h"

const InputKind SCRIPT_INPUT{"script", uint64_t(WORD_CODE_WORDS) * 4};
const InputKind CG_INPUT{"CG stream", 0xFFFF};
const InputKind MANIFEST_INPUT{"manifest", 16u << 20};
const InputKind PNG_INPUT{"PNG file", 16u << 20};
const InputKind WAV_INPUT{"WAV file", 1u << 30};
const InputKind PALETTE_INPUT{"palette", 768};
const InputKind FRAME_INPUT{"frame buffer", FB_BYTES};
const InputKind SECTION_INPUT{"section file", SECTION_ALLOCATION_LIMIT};

namespace {

// strerror's text with a small first letter, to follow "name: ".
std::string reason(int error) {
    std::string text = std::strerror(error);
    // The second letter is tested too, so "Is a directory" is lowered but "I/O error" keeps its
    // capital.
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// The mask can only be read by setting it, so it is 0 for the whole process until the second call
// restores it.
mode_t current_umask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string too_large(const InputKind& kind, const std::string& path) {
    return "cannot read " + std::string(kind.what) + " " + path + ": more than " +
           std::to_string(kind.limit) + " bytes, the most a " + kind.what + " may have";
}

std::string cannot_write(const char* what, const std::string& path, const std::string& why) {
    return "cannot write " + std::string(what) + " " + path + ": " + why;
}

// Reads everything left in `file`, failing past `limit` bytes.
bool read_all(std::FILE* file, uint64_t limit, std::vector<uint8_t>& out, bool& over) {
    over = false;
    uint8_t chunk[65536];
    while (true) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n > 0) {
            // Tested before the bytes are stored, so `out` does not grow past the limit. `over`
            // tells this failure from a read error.
            if (out.size() + n > limit) {
                over = true;
                return false;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        // A short read means either the end or an error, and ferror tells which.
        if (n < sizeof chunk) return !std::ferror(file);
    }
}

}  // namespace

std::string cannot_read(const InputKind& kind, const std::string& path, int error) {
    return "cannot read " + std::string(kind.what) + " " + path + ": " + reason(error);
}

InputFile::~InputFile() {
    if (file) std::fclose(file);
}

void open_input(const std::string& path, const InputKind& kind, InputFile& out) {
    // Not blocking on a FIFO while the type is checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw FileError(cannot_read(kind, path, errno));
    struct stat st;
    // The check is made on the open descriptor, so it concerns the very file that is read later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        if (error == EISDIR) throw FileError(cannot_read(kind, path, EISDIR));
        throw FileError("cannot read " + std::string(kind.what) + " " + path +
                        ": not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here on the stream owns the descriptor and InputFile's destructor closes both; only a
    // failed fdopen leaves the closing to this function.
    out.file = ::fdopen(fd, "rb");
    if (!out.file) {
        int error = errno;
        ::close(fd);
        throw FileError(cannot_read(kind, path, error));
    }
    out.size = static_cast<uint64_t>(st.st_size);
}

std::vector<uint8_t> read_input(const std::string& path, const InputKind& kind, bool allow_stdin) {
    std::vector<uint8_t> data;
    bool over = false;
    if (allow_stdin && path == "-") {
        if (!read_all(stdin, kind.limit, data, over)) {
            if (over) throw FileError(too_large(kind, "(standard input)"));
            throw FileError(cannot_read(kind, "(standard input)", errno));
        }
        return data;
    }
    InputFile in;
    open_input(path, kind, in);
    // Refuses an oversized file before reading any of it. read_all still counts, since a file can
    // grow after its size was taken.
    if (in.size > kind.limit) throw FileError(too_large(kind, path));
    data.reserve(static_cast<size_t>(in.size));
    if (!read_all(in.file, kind.limit, data, over)) {
        if (over) throw FileError(too_large(kind, path));
        throw FileError(cannot_read(kind, path, errno ? errno : EIO));
    }
    return data;
}

void write_output(const std::string& path, const uint8_t* data, size_t size, const char* what) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw FileError(cannot_write(what, path, reason(errno)));
    // With size 0 there is no fwrite call, so `data` may be null and the file comes out empty.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    int error = errno;
    // Buffered bytes may reach the disk only in fclose, so a full disk can first show here. An
    // earlier write error keeps its own errno, saved above.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) throw FileError(cannot_write(what, path, reason(error)));
}

OutputSet::~OutputSet() {
    if (committed_) return;
    // Files go first, then directories from the newest back, because rmdir removes only empty
    // ones.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) ::unlink(it->c_str());
    for (auto it = directories_.rbegin(); it != directories_.rend(); ++it) ::rmdir(it->c_str());
}

void OutputSet::make_directory(const std::filesystem::path& dir, const char* what,
                               const std::filesystem::path& file) {
    struct stat st;
    // lstat shows a link as a link instead of what it points to. A directory that already exists
    // is not recorded, so the destructor leaves it alone.
    if (::lstat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        throw FileError(cannot_write(
            what, file.string(),
            dir.string() + (S_ISLNK(st.st_mode) ? " is a symbolic link" : " is not a directory")));
    }
    if (::mkdir(dir.c_str(), 0777) != 0)
        throw FileError(cannot_write(
            what, file.string(), "cannot make directory " + dir.string() + ": " + reason(errno)));
    directories_.push_back(dir);
}

void OutputSet::make_base() {
    std::vector<std::filesystem::path> missing;
    // Climbs until something exists: for a/b/c with only a present, it collects a/b/c and a/b, and
    // the loop below makes them in reverse. The root is its own parent, hence the second exit.
    for (std::filesystem::path p = base_; !p.empty(); p = p.parent_path()) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0)
            throw FileError("cannot make directory " + it->string() + ": " + reason(errno));
        // Recorded one by one, so a failure halfway still lets the destructor remove those already
        // made.
        directories_.push_back(*it);
    }
}

void OutputSet::write(const std::filesystem::path& relative, const uint8_t* data, size_t size,
                      const char* what) {
    const std::filesystem::path target = base_ / relative;
    std::filesystem::path dir = base_;
    std::filesystem::path parent = relative.parent_path();
    for (const std::filesystem::path& part : parent) {
        if (part == "..")
            throw FileError(cannot_write(what, target.string(), "outside " + base_.string()));
        if (part == "." || part.empty()) continue;
        dir /= part;
        make_directory(dir, what, target);
    }
    // The temporary file sits in the target's directory because rename cannot cross file systems.
    // mkstemp puts the real name into `temp`.
    std::string temp = (target.parent_path() / ".tavro-XXXXXX").string();
    if (target.parent_path().empty()) temp = ".tavro-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw FileError(cannot_write(what, target.string(), reason(errno)));
    bool ok = true;
    int error = 0;
    // write may take only part of the data, so the loop goes on from `done`. An interrupted call
    // is repeated, and one that writes nothing counts as an I/O error.
    for (size_t done = 0; ok && done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            error = n < 0 ? errno : EIO;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // mkstemp creates the file for its owner only; this gives it the usual mode, 0644 under a mask
    // of 022.
    if (ok) ::fchmod(fd, 0666 & ~current_umask());
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        throw FileError(cannot_write(what, target.string(), reason(error)));
    }
    // Recorded only after the rename; a failed write has already removed its own temporary file.
    files_.push_back(target);
}
