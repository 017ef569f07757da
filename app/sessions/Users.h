#pragma once
// The people quen serve admits with --users: a small JSON file of names with Argon2id
// password hashes, written by quen user. No password is kept anywhere, only its hash. A
// person marked as a designer may design the forms; an entry without the mark is no designer.
//
//   {"users": [{"name": "Ann", "hash": "$argon2id$v=19$m=65536,t=2,p=1$...", "designer": true}]}
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quen {

// A users file that cannot be read or written, or a name or password that may not be used;
// the message names the file or says what is wrong.
struct UsersError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The longest name, in bytes.
inline constexpr std::size_t kMaxUserName = 64;

// Why the text may not be a person's name, or "" when it may: it is 1 to kMaxUserName bytes
// of UTF-8, without control characters and without spaces at either end.
std::string badUserName(std::string_view name);

class Users {
  public:
    // Reads the file; a file that does not exist reads as no one when mayBeMissing.
    static Users read(const std::filesystem::path& file, bool mayBeMissing);
    // Writes the file whole under another name beside it, readable by its owner alone, and
    // renames it into place, so that a reader sees the old file or the new one.
    void write(const std::filesystem::path& file) const;

    // Sets the person's password, hashing it; true when the name is new. A new person is no
    // designer; a known one stays what they were.
    bool set(const std::string& name, std::string_view password);
    // Marks the person as a designer or not; false when there is no one of that name.
    bool setDesigner(std::string_view name, bool designer);
    // Whether the person may design forms; false for no one of that name.
    bool isDesigner(std::string_view name) const;
    // False when there was no one of that name.
    bool remove(std::string_view name);
    // The hash of the person's password, or null when there is no one of that name.
    const std::string* hashOf(std::string_view name) const;
    std::vector<std::string> names() const;

  private:
    struct Person {
        std::string hash;
        bool designer = false;
    };
    std::map<std::string, Person, std::less<>> people_;
};

// An Argon2id hash of the password with its salt and costs, as text.
std::string hashPassword(std::string_view password);
// Whether the password is the one the hash was made of. Slow by design: run it off any
// thread that others wait for.
bool verifyPassword(const std::string& hash, std::string_view password);

}  // namespace quen
