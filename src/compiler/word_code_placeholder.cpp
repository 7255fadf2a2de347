// The word-code area and label table until the compiler defines them.
#include "compiler/word_code.h"

WordCode word_code{};
LabelTable label_table;
