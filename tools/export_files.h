// The files of an export directory: the directory is checked (and made when missing) before
// anything is generated, every script gets a new file of its own, and a write that fails
// leaves no partial file and names its reason.
#pragma once

#include <cstdint>
#include <string>

// Makes dir (with its parents) when it is missing. Returns "" when scripts may be written into
// it, else the reason it may not, for a line "cannot use directory 'dir': reason": a path that
// is not a directory, a dangling symbolic link, a directory that cannot be made, or one that
// already holds run-*.smt2 or run-*.mps files of an earlier export, which the new ones would
// overwrite or mix with.
std::string prepareOutputDirectory(const std::string& dir);

// "run-" and the run number (from 1) padded with zeros to the width of runs, at least four
// digits, so that the names sort in run order; then "." and extension.
std::string runFileName(std::uint32_t run, std::uint32_t runs, const std::string& extension);

// Creates path as a new file (never through a symbolic link, never over an existing file) and
// writes text into it. Returns "" on success; else the reason (strerror), after removing
// whatever part of the file was written.
std::string writeNewFile(const std::string& path, const std::string& text);
