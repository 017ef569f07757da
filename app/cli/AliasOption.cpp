/*
 * Registers the repeatable --alias option and turns its texts into pairs of name and target. The
 * parser fills specs_, so read() belongs after parsing.
 */
#include "app/cli/AliasOption.h"

#include "app/cli/Command.h"
#include "host/core/Failure.h"

namespace quen {

void AliasOption::addTo(CLI::App& command) {
    // One value for each --alias: without allow_extra_args(false), the option would also swallow
    // the arguments after it.
    command
        .add_option("--alias", specs_,
                    "Let the alias NAME stand for the folder DIR, or for a PostgreSQL database "
                    "(NAME=postgresql://[user@][host][:port][/dbname][?keyword=value...]); "
                    "Quen=DIR replaces the Quen directory. May be given more than once.")
        ->type_name("NAME=DIR|URL")
        ->allow_extra_args(false);
}

Aliases AliasOption::read() const {
    Aliases aliases;
    for (const auto& spec : specs_) {
        auto eq = spec.find('=');
        // A password in a database's address is never echoed.
        std::string shown = DatabaseUrl::redact(spec);
        if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size())
            throw BadValue("--alias", shown, "an alias is NAME=DIR or NAME=postgresql://...");
        try {
            aliases.emplace_back(spec.substr(0, eq), readAliasTarget(spec.substr(eq + 1)));
        } catch (const Failure& f) {
            throw BadValue("--alias", shown, f.what());
        }
    }
    return aliases;
}

}  // namespace quen
