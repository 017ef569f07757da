/*
 * Fills a target folder from a data folder: designs go to its top, pictures to pictures/, and
 * tables are handed to buildTables. Failures and file system errors are printed and become exit
 * code 1.
 */
#include "app/project/BuildData.h"

#include <iostream>

#include "host/core/Failure.h"
#include "host/tables/Fixtures.h"

namespace quen {

int buildData(const std::filesystem::path& source, const std::filesystem::path& target,
              const AliasTarget& tables) {
    namespace fs = std::filesystem;
    try {
        // Checked before anything is made, so that a wrong folder leaves nothing behind.
        std::error_code ec;
        // With an error code, is_directory answers false instead of throwing, so an unreadable
        // path gets the message below too.
        if (!fs::is_directory(source, ec))
            fail("the data folder " + source.string() + " does not exist; nothing was written");
        if (!fs::is_directory(source / "designs", ec))
            fail("the data folder " + source.string() +
                 " has no designs/ folder (it holds designs/, and may hold tables/ and "
                 "pictures/); nothing was written");
        // Makes the target as well, as the parent of pictures/, which exists even when the source
        // has no pictures.
        fs::create_directories(target / "pictures");
        // Subfolders are skipped. Files of the same name are replaced, and others already in the
        // target stay.
        for (const auto& entry : fs::directory_iterator(source / "designs"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), target / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        if (fs::exists(source / "pictures"))
            for (const auto& entry : fs::directory_iterator(source / "pictures"))
                if (entry.is_regular_file())
                    fs::copy_file(entry.path(), target / "pictures" / entry.path().filename(),
                                  fs::copy_options::overwrite_existing);
        // Comes last, so a failure here leaves the copied designs and pictures in place.
        if (fs::exists(source / "tables")) buildTables(source / "tables", tables);
    } catch (const Failure& f) {
        std::cerr << "quen build-data: " << f.what() << "\n";
        return 1;
    } catch (const fs::filesystem_error& e) {
        std::cerr << "quen build-data: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace quen
