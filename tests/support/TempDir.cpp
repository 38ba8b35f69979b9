/*
 * Names each folder by process id, in-process counter and random suffix, so parallel tests get
 * separate folders.
 */
#include "support/TempDir.h"

#include <atomic>
#include <random>
#include <unistd.h>

namespace Testing {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    path_ = base / ("storyloom-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                    std::to_string(rd() % 100000));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // Taking an error code keeps a failed removal from throwing out of the destructor, which would
    // terminate the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace Testing
