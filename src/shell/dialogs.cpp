/*
 * Passes requests to the platform's dialogs and takes the answers back. Only the option text is
 * stored in the shell here; a chosen package path goes to the caller, who decides what to do with
 * it.
 */
#include "shell/dialogs.h"

#include "config/version.h"
#include "shell/input_options.h"
#include "shell/shell.h"

void run_option_dialog() {
    std::string text = shell.option_text;
    if (!platform->option_dialog(&text, OPTION_TEXT_CHARS)) return;
    // Holds the stored and parsed text to the limit, whatever length the platform hands back.
    if (text.size() > OPTION_TEXT_CHARS) text.resize(OPTION_TEXT_CHARS);
    shell.option_text = text;
    parse_input_options(shell.option_text);
}

AboutText about_text() {
    AboutText a;
    a.title = "About TAVRO";
    a.lines = {
        std::string("TAVRO ") + TAVRO_VERSION_TEXT,
        "A player for Q-Lorn script packages",
        "Title pictures drawn by the TAVRO project",
        "Made by the TAVRO project",
    };
    return a;
}

void show_about_box() {
    platform->about_box(about_text());
}

bool choose_package_file(std::string* path) {
    OpenFileRequest r;
    r.title = "QLS/QLX ファイルを読み込む";
    r.filters = {{"qlsファイル", "*.qls;*.qlx"}, {"すべてのファイル", "*.*"}};
    r.default_extension = "qls";
    r.proposed = shell.current_file;
    return platform->open_file_dialog(r, path);
}
