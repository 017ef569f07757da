#pragma once
// A PostgreSQL database as an alias names it:
//   postgresql://[user[:password]@][host][:port][,host[:port]...][/dbname][?keyword=value&...]
// ("postgres://" too), each part percent-encoded where it must be. The parts become the
// keywords of a libpq connection string (user, host, port, dbname and any other keyword
// libpq knows, sslmode or passfile for instance), so a URL means what it means to psql.
// A password is best left out of the URL: libpq finds it in PGPASSWORD, in the file that
// PGPASSFILE or passfile= names, or in ~/.pgpass. One written into the URL is used, and
// hasInlinePassword() says so, for a warning; it is never shown: messages and logs show
// redacted(), which puts *** in its place.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quen {

class DatabaseUrl {
  public:
    // Whether the text starts with one of the URL's schemes, and so is meant as one.
    static bool names(std::string_view text);
    // Reads a URL; fails, showing it redacted and saying what is wrong, on one that libpq
    // could not use: a bad part, a bad percent escape, a port out of range, a keyword given
    // twice or one that libpq does not know.
    static DatabaseUrl parse(std::string_view text);

    // The URL as written, with any password replaced by ***.
    const std::string& redacted() const { return redacted_; }
    // Any text in the same way, a URL or not, well formed or not: for messages about
    // text that may hold one.
    static std::string redact(std::string_view text);
    // The connection string to hand to libpq, the password included.
    std::string connectionString() const;
    // The value of a keyword, or none when the URL leaves it to libpq's defaults.
    std::optional<std::string> parameter(std::string_view keyword) const;
    // Whether the URL holds a password; parameter() never gives it.
    bool hasInlinePassword() const { return password_.has_value(); }

  private:
    // The keywords and values, in the order written; the password apart.
    std::vector<std::pair<std::string, std::string>> parameters_;
    std::optional<std::string> password_;
    std::string redacted_;
};

}  // namespace quen
