// A case's description made into a parameterised test name: GoogleTest
// accepts only letters, digits and underscores there.
#pragma once

#include <cctype>
#include <string>

inline std::string test_name(std::string text) {
    for (char& ch : text) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return text;
}
