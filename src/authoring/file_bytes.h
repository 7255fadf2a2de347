// Files for the authoring code and the tools: inputs read whole, only from
// regular files and within a limit that fits their format; outputs written
// as a shell redirection writes them, or as a set of new files in one
// directory that a failed run takes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be read or written. The message names the file and the
// reason in plain words: "cannot read manifest m.json: is a directory".
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What an input file is, for messages, and the most bytes it may have.
struct InputKind {
    const char* what;
    uint64_t limit;
};

// The limits of the inputs (docs/qlstool.md lists them).
extern const InputKind SCRIPT_INPUT;    // the word-code area's worth of text
extern const InputKind CG_INPUT;        // the most a package holds for one picture
extern const InputKind MANIFEST_INPUT;  // 16 MiB
extern const InputKind PNG_INPUT;       // 16 MiB
extern const InputKind WAV_INPUT;       // 1 GiB
extern const InputKind PALETTE_INPUT;   // 256 RGB triples
extern const InputKind FRAME_INPUT;     // one frame buffer
extern const InputKind SECTION_INPUT;   // what the loader's section data buffer holds

// The bytes of the regular file `path` (standard input for "-" when
// `allow_stdin`), at most `kind.limit` of them. Throws FileError.
std::vector<uint8_t> read_input(const std::string& path, const InputKind& kind,
                                bool allow_stdin = false);

// A regular file opened for reading, with its size; throws FileError as
// read_input does (the size is checked against `kind.limit` only by read_input).
struct InputFile {
    std::FILE* file = nullptr;
    uint64_t size = 0;
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
};
void open_input(const std::string& path, const InputKind& kind, InputFile& out);

// "cannot read WHAT PATH: REASON" with the reason for `error` (an errno).
std::string cannot_read(const InputKind& kind, const std::string& path, int error);

// Writes `size` bytes as the whole file `path` the user named (a link there
// is followed, as a redirection follows it). Throws FileError "cannot write
// WHAT PATH: REASON".
void write_output(const std::string& path, const uint8_t* data, size_t size, const char* what);

// The files one run writes below one directory, `base` (the directory the
// user named). Each is written under a new temporary name (created, never
// opened through a link) and renamed into place, so a link already there is
// replaced, not followed; directories on the way below `base` must be real
// directories, not links. Unless the run commits, the destructor removes
// every file and directory this run made.
class OutputSet {
public:
    explicit OutputSet(std::filesystem::path base) : base_(std::move(base)) {}
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;
    ~OutputSet();

    // Creates `base` (and the missing directories above it) when it does not
    // exist; they count as made by this run.
    void make_base();
    // Writes `relative` (below `base`, without ".."), making the directories
    // on the way. `what` names the file in messages ("picture").
    void write(const std::filesystem::path& relative, const uint8_t* data, size_t size,
               const char* what);
    void write(const std::filesystem::path& relative, const std::vector<uint8_t>& data,
               const char* what) {
        write(relative, data.data(), data.size(), what);
    }
    const std::filesystem::path& base() const { return base_; }
    // The run succeeded: what it wrote stays.
    void commit() { committed_ = true; }

private:
    void make_directory(const std::filesystem::path& dir, const char* what,
                        const std::filesystem::path& file);

    std::filesystem::path base_;
    std::vector<std::filesystem::path> files_, directories_;
    bool committed_ = false;
};
