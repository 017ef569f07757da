#pragma once
// quen check: finds instances that would silently not work (a class the class form lacks,
// a structure the class needs, a table or lookup their texts name) before a person does.
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/Forward.h"

namespace quen {

class DesignSchema;

enum class Severity { Error, Note, Info };

struct Finding {
    std::string file;  // the design file's name
    int line = 1;      // where in it, from 1
    int column = 1;
    std::string path;  // the object's dotted path
    Severity severity;
    std::string message;
};

const char* severityName(Severity s);

// Checks each design file against the design schema, the class form (Corvane.json in the
// Quen directory, with its methods bound but not opened) and the Quen directory's tables,
// listing every fault of each file; where the schema and the loader find the same fault it
// is listed once. Opens nothing on screen.
std::vector<Finding> checkDesigns(Desktop& desktop, const DesignSchema& schema,
                                  const std::vector<std::filesystem::path>& files);

// The design files in dir, sorted by name.
std::vector<std::filesystem::path> designFiles(const std::filesystem::path& dir);

}  // namespace quen
