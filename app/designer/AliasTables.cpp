/*
 * Walks the desktop's aliases and opens each stored table with a cursor to collect its column
 * names. A Failure skips one alias or one table, and the walk goes on.
 */
#include "app/designer/AliasTables.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/tables/TCursor.h"
#include "host/tables/TableStore.h"

namespace quen {

std::map<std::string, std::vector<std::string>> aliasTables(Desktop& desktop) {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& alias : desktop.aliasNames()) {
        std::vector<std::string> names;
        try {
            names = storedTableNames(desktop.aliasTarget(alias));
        } catch (const Failure&) {
            continue;
        }
        for (const std::string& name : names) {
            // The table orders under the alias Work becomes ":Work:orders", both the name opened
            // and the key in the result.
            const std::string spec = ":" + alias + ":" + name;
            try {
                TCursor cursor;
                cursor.open(desktop, spec);
                // The entry is made only after open() succeeds, so a refused file leaves no empty
                // one.
                std::vector<std::string>& columns = out[spec];
                for (const FieldInfo& f : cursor.fields()) columns.push_back(f.name);
            } catch (const Failure&) {
            }
        }
    }
    return out;
}

}  // namespace quen
