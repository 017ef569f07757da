#pragma once
// The form modules a person can open from the page: every design in a directory.
#include <filesystem>
#include <string>
#include <vector>

namespace quen {

struct FormListing {
    std::string module;  // what opens it
    std::string title;   // what its window says
};

// Sorted by title; files that are not designs are left out.
std::vector<FormListing> listForms(const std::filesystem::path& dir);
std::string formListJson(const std::vector<FormListing>& forms);

}  // namespace quen
