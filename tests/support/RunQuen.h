#pragma once
// Runs the quen program as a person would, from a folder of the test's choosing.
#include <filesystem>
#include <string>
#include <vector>

namespace quen {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs QUEN_PROGRAM with args in dir (the current folder when empty), input as its standard
// input, and a copy of the built Quen directory as its own; returns the exit status with
// what it printed on each stream.
Outcome runQuen(const std::vector<std::string>& args, const std::filesystem::path& dir = {},
                const std::string& input = {});

std::string readAll(const std::filesystem::path& file);

}  // namespace quen
