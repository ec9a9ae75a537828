#pragma once

#include <cstdio>
#include <cstring>

namespace koravel {

// Answers --help (or -h) with the program's usage on standard output: true when asked.
// A program asks before it starts anything else, so that asking touches nothing.
inline bool AnswerHelp(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    return false;
}

}  // namespace koravel
