/*
 * Prepares an export directory and writes files into it, reporting by string: empty for success,
 * otherwise the reason. The directory is first resolved, created if needed and scanned for files
 * of an earlier export; later each file is created exclusively, written in a loop and removed
 * again if writing fails. The prefix and extensions in isRunFile must stay in step with the names
 * runFileName is asked to build, or earlier exports go unnoticed.
 */
#include "tools/export_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& text) {
    std::string out(1, '\'');
    out.append(text).push_back('\'');
    return out;
}

bool isRunFile(const std::string& name) {
    auto endsWith = [&](const char* tail) {
        const std::size_t n = std::strlen(tail);
        // The length is compared first, since size() - n would wrap around for a name shorter than
        // the tail.
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    return name.rfind("run-", 0) == 0 && (endsWith(".smt2") || endsWith(".mps"));
}

// Why dir could not be made: the first part of the path that exists but is not a directory,
// or the system's reason.
std::string cannotMake(const fs::path& dir, const std::error_code& error) {
    fs::path prefix;
    for (const fs::path& part : dir) {
        prefix /= part;
        std::error_code ignored;
        fs::file_status status = fs::status(prefix, ignored);
        if (fs::exists(status) && !fs::is_directory(status))
            return inQuotes(prefix.string()) + " is not a directory";
    }
    return error.message();
}

} // namespace

std::string prepareOutputDirectory(const std::string& dir) {
    if (dir.empty())
        return "the name is empty";
    // Trailing slashes ask for a directory; the checks look at the name itself.
    std::string name = dir;
    // The length test keeps the root '/' from becoming empty.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const fs::path path(name);
    std::error_code error;
    // symlink_status looks at the link itself and status at its target, so a dangling link shows
    // only by asking both.
    const fs::file_status link = fs::symlink_status(path, error);
    if (fs::is_symlink(link) && !fs::exists(fs::status(path, error)))
        return "it is a symbolic link to " + inQuotes(fs::read_symlink(path, error).string()) +
               ", which does not exist";
    if (fs::exists(fs::status(path, error))) {
        if (!fs::is_directory(fs::status(path, error)))
            return inQuotes(name) + " is not a directory";
    } else if (!fs::create_directories(path, error) && error) {
        return cannotMake(path, error);
    }
    std::string found;
    std::size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        const std::string file = entry.path().filename().string();
        if (!isRunFile(file))
            continue;
        // Directory order is unspecified, so the smallest name is kept to make the message
        // repeatable.
        if (found.empty() || file < found)
            found = file;
        ++count;
    }
    if (error)
        return error.message();
    if (count > 0) {
        std::ostringstream reason;
        reason << "it already holds " << found;
        if (count > 1)
            reason << " and " << count - 1 << " more run-* files";
        reason << " of an earlier export; give an empty or new directory";
        return reason.str();
    }
    return "";
}

std::string runFileName(std::uint32_t run, std::uint32_t runs, const std::string& extension) {
    std::string number = std::to_string(run);
    // With runs = 12, run 7 becomes run-0007; with runs = 12345 it becomes run-00007.
    const std::size_t width = std::max<std::size_t>(4, std::to_string(runs).size());
    if (number.size() < width)
        number.insert(0, width - number.size(), '0');
    return "run-" + number + "." + extension;
}

std::string writeNewFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::strerror(errno);
    const char* rest = text.data();
    std::size_t size = text.size();
    int error = 0;
    while (size > 0 && error == 0) {
        // write may take only part of the text, so rest and size advance by what it took; an
        // interrupted call took nothing and is repeated.
        const ssize_t written = ::write(fd, rest, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            error = errno;
        } else {
            rest += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    // close can report a delayed write error, but an earlier error is kept as the cause. Holding
    // it in a variable also protects it from unlink, which may change errno.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return "";
    ::unlink(path.c_str());
    return std::strerror(error);
}
