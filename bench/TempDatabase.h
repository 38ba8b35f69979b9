#pragma once
// A database file in the temp folder for one benchmark, removed with its journal files at the end.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Bench {

class TempDatabase {
public:
    explicit TempDatabase(const char* name)
        : path_((std::filesystem::temp_directory_path() /
                 ("storyloom-bench-" + std::to_string(::getpid()) + "-" + name + ".db"))
                    .string()) {
        Remove();
    }
    ~TempDatabase() { Remove(); }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;
    const std::string& Path() const { return path_; }

private:
    void Remove() {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
    }
    std::string path_;
};

}  // namespace Bench
