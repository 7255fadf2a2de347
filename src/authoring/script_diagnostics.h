// What the tools tell a script's author after a compile: where a syntax
// error or a warning is (FILE:LINE:COLUMN, both from 1), the source line
// with a caret under that column, and the cause in English. The player's
// own message stays the five bytes at the cursor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"

// Line and column of a byte offset in CP932 script text. Lines end at LF;
// a column counts characters, a double-byte character as one.
struct SourcePosition {
    size_t line = 1;
    size_t column = 1;
};
SourcePosition source_position(std::string_view text, size_t offset);

struct Diagnostic {
    size_t offset = 0;  // in the text
    std::string kind;   // "error", "warning" or "note"
    std::string message;
};

// The error of a failed compile, then notes at the blocks it names.
std::vector<Diagnostic> syntax_error_diagnostics(const SyntaxErrorInfo& error,
                                                 std::string_view text);
Diagnostic warning_diagnostic(const CompileWarning& warning, std::string_view text);

// "FILE:LINE:COLUMN: kind: message".
std::string diagnostic_line(const std::string& file, std::string_view text, const Diagnostic& d);
// That line, the source line (UTF-8) and a caret line under the column.
std::string diagnostic_report(const std::string& file, std::string_view text, const Diagnostic& d);

// Everything a command says about the compile that just ran on `text`.
struct ScriptReport {
    bool failed = false;                // a syntax error, or warnings taken as errors
    std::string text;                   // every diagnostic in full, for stderr
    std::string error;                  // the first error as one line, or ""
    std::vector<std::string> warnings;  // one line each
};
// `compiled` is what compile_script returned; the warnings are those the
// compile noted (compiler.warnings). With `warnings_are_errors` a warning
// fails the check and is reported as an error.
ScriptReport script_report(const std::string& file, std::string_view text, bool compiled,
                           bool warnings_are_errors);
