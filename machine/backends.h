// The machines the game can run on, as one small table: the executable, tests
// and benchmarks pick a row by name.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "machine/pc.h"

namespace machine {

struct BackendOptions {
    std::string command_line;          // what the opening text screen shows (SDL)
    std::filesystem::path data_dir;    // where the data files are read
    std::filesystem::path frame_log;   // SDL: the time of each shown frame, for the benchmark
};

struct Backend {
    const char* name;
    const char* summary;
    std::unique_ptr<Pc> (*create)(const BackendOptions& options);  // may throw if the machine cannot start
};

// Every backend, the default ("sdl") first.
std::span<const Backend> backends();

// The row of that name, or nullptr.
const Backend* find_backend(std::string_view name);

}  // namespace machine
