// The one error of the file readers: where in the input reading stopped and why. what() is
// "FILE:LINE:COLUMN: message", lines and columns counted from 1.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct ReadError : std::runtime_error {
    std::string file;     // the name the reader was given ("-" for standard input)
    std::uint64_t line;   // 1-based
    std::uint64_t column; // 1-based, in bytes
    std::string message;  // what is wrong, without the place

    ReadError(std::string f, std::uint64_t l, std::uint64_t c, std::string m)
        : std::runtime_error(f + ":" + std::to_string(l) + ":" + std::to_string(c) + ": " + m),
          file(std::move(f)), line(l), column(c), message(std::move(m)) {}
};
