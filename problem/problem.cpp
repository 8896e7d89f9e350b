#include "problem/problem.h"

std::string varName(std::uint32_t i) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::string name(1, letters[i % 26]);
    if (i > 25)
        name += std::to_string(i / 26);
    return name;
}
