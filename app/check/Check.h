#pragma once
// quen check: finds instances that would silently not work (a class the class form lacks,
// a structure the class needs, a table or lookup their texts name) before a person does.
#include <filesystem>
#include <memory>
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

// Checks designs against the design schema, the class form (Corvane.json in the Quen
// directory, with its methods bound but not opened) and the tables, as checkDesigns does;
// the class form is read once, the tables at each check, so that a designer may check a
// design after each edit.
class DesignChecker {
  public:
    // Fails naming the class form when it cannot be read.
    DesignChecker(Desktop& desktop, const DesignSchema& schema);
    ~DesignChecker();
    DesignChecker(const DesignChecker&) = delete;
    DesignChecker& operator=(const DesignChecker&) = delete;

    // Every fault of the design file, in the order of the file.
    std::vector<Finding> check(const std::filesystem::path& file) const;
    // The same of a design's text, as though the file held it.
    std::vector<Finding> check(const std::filesystem::path& file, const std::string& text) const;

  private:
    struct Classes;
    Desktop& desktop_;
    const DesignSchema& schema_;
    std::unique_ptr<Classes> classes_;
};

// Checks each design file against the design schema, the class form (Corvane.json in the
// Quen directory, with its methods bound but not opened) and the Quen directory's tables,
// listing every fault of each file; where the schema and the loader find the same fault it
// is listed once. Opens nothing on screen.
std::vector<Finding> checkDesigns(Desktop& desktop, const DesignSchema& schema,
                                  const std::vector<std::filesystem::path>& files);

// The design files in dir, sorted by name.
std::vector<std::filesystem::path> designFiles(const std::filesystem::path& dir);

}  // namespace quen
