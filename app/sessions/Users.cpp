/*
 * Loads names and password hashes from JSON into a map, changes them there, and saves the map by
 * way of a temporary file. read checks each entry and throws on the first bad one, so a damaged
 * file admits no one rather than some. set, setDesigner and remove touch the map alone; nothing
 * reaches the disk until write. Hashing and checking passwords is left to libsodium, which both
 * functions set up first.
 */
#include "app/sessions/Users.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quen {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHashPrefix = "$argon2id$";

void initSodium() {
    // The static runs sodium_init once, even when threads arrive together. It returns 1 when the
    // library was already set up, so 0 and above both count as success.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw UsersError("the password library cannot be set up");
}

// Whether the text is well-formed UTF-8: no overlong forms, surrogates or code points past
// U+10FFFF, which the second byte's range of each lead byte rules out.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        unsigned char c = byte(i);
        // The lead byte gives the length of the sequence. 0 marks bytes that cannot lead one:
        // continuation bytes, 0xc0 and 0xc1, which would begin overlong forms, and 0xf5 upwards.
        std::size_t n = c < 0x80                 ? 1
                        : c >= 0xc2 && c <= 0xdf ? 2
                        : c >= 0xe0 && c <= 0xef ? 3
                        : c >= 0xf0 && c <= 0xf4 ? 4
                                                 : 0;
        if (n == 0 || i + n > text.size()) return false;
        // For ed a0 80, which would be the surrogate U+D800, hi is 0x9f and the second byte a0
        // fails; e0 80 80 fails because lo is 0xa0. After other lead bytes the usual 80 to bf
        // applies.
        unsigned char lo = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
        unsigned char hi = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
        if (n > 1 && (byte(i + 1) < lo || byte(i + 1) > hi)) return false;
        for (std::size_t k = 2; k < n; ++k)
            if ((byte(i + k) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Reads errno, so call it before anything else can change it.
std::string systemError(const std::string& what, const fs::path& file) {
    return "cannot " + what + " " + file.string() + ": " + std::strerror(errno);
}

}  // namespace

std::string badUserName(std::string_view name) {
    if (name.empty()) return "a name may not be empty";
    if (name.size() > kMaxUserName)
        return "a name may be at most " + std::to_string(kMaxUserName) + " bytes long";
    if (!validUtf8(name)) return "a name must be UTF-8 text";
    // The cast matters where char is signed: the bytes of a letter such as é would be negative
    // there and pass for control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "a name may not hold control characters";
    if (name.front() == ' ' || name.back() == ' ')
        return "a name may not begin or end with a space";
    return {};
}

Users Users::read(const fs::path& file, bool mayBeMissing) {
    Users users;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A file that is not there sets no error in ec. When the look itself fails, as in a
        // directory that may not be searched, ec is set and the file is not taken for missing.
        if (mayBeMissing && !fs::exists(file, ec) && !ec) return users;
        throw UsersError(systemError("read the users file", file));
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string where = "the users file " + file.string();
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        throw UsersError(where + " is not JSON: " + e.what());
    }
    if (!json.is_object() || !json.contains("users") || !json["users"].is_array())
        throw UsersError(where + " holds no \"users\" list");
    for (const auto& entry : json["users"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("hash") || !entry["hash"].is_string())
            throw UsersError(where + ": each user has a \"name\" and a \"hash\"");
        auto name = entry["name"].get<std::string>();
        auto hash = entry["hash"].get<std::string>();
        if (std::string why = badUserName(name); !why.empty())
            throw UsersError(where + ": the name \"" + name + "\" may not be used: " + why);
        if (!hash.starts_with(kHashPrefix))
            throw UsersError(where + ": the hash of " + name + " is not an Argon2id hash");
        bool designer = false;
        if (entry.contains("designer")) {
            if (!entry["designer"].is_boolean())
                throw UsersError(where + ": \"designer\" of " + name + " is true or false");
            designer = entry["designer"].get<bool>();
        }
        // emplace leaves an existing entry alone and reports false, so a repeated name is an error
        // instead of one hash quietly winning.
        if (!users.people_.emplace(name, Person{std::move(hash), designer}).second)
            throw UsersError(where + " names " + name + " twice");
    }
    return users;
}

void Users::write(const fs::path& file) const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, person] : people_) {
        nlohmann::json entry{{"name", name}, {"hash", person.hash}};
        // The mark is left out for others, which read takes as false.
        if (person.designer) entry["designer"] = true;
        list.push_back(std::move(entry));
    }
    // dump throws on text that is not UTF-8; the name check in read and set keeps such names out
    // of the map.
    const std::string text = nlohmann::json{{"users", list}}.dump(2) + "\n";

    // It stands in the same directory because rename replaces a file in one step only within a
    // file system.
    fs::path temporary = file;
    temporary += ".new-" + std::to_string(::getpid());
    // O_EXCL refuses a file that already exists, and the mode applies from creation, so the hashes
    // are at no moment readable by others.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw UsersError(systemError("write", temporary));
    std::size_t done = 0;
    while (done < text.size()) {
        // One call may take just part of the text, so the loop goes on from done; an interrupted
        // call is tried again.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The data must be on the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    bool written = done == text.size() && ::fsync(fd) == 0;
    // The message is made before close, which may overwrite errno.
    std::string failure = written ? "" : systemError("write", temporary);
    if (::close(fd) != 0 && written) failure = systemError("write", temporary);
    if (failure.empty() && ::rename(temporary.c_str(), file.c_str()) != 0)
        failure = systemError("replace", file);
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        throw UsersError(failure);
    }
}

bool Users::set(const std::string& name, std::string_view password) {
    if (std::string why = badUserName(name); !why.empty()) throw UsersError(why);
    // Hashing can throw, so it comes before the entry is added; otherwise a new person could be
    // left with no hash.
    std::string hash = hashPassword(password);
    auto [it, added] = people_.try_emplace(name);
    it->second.hash = std::move(hash);
    return added;
}

bool Users::setDesigner(std::string_view name, bool designer) {
    auto it = people_.find(name);
    if (it == people_.end()) return false;
    it->second.designer = designer;
    return true;
}

bool Users::isDesigner(std::string_view name) const {
    auto it = people_.find(name);
    return it != people_.end() && it->second.designer;
}

bool Users::remove(std::string_view name) {
    auto it = people_.find(name);
    if (it == people_.end()) return false;
    people_.erase(it);
    return true;
}

// The pointer leads into the map: it holds until that person is removed or this object goes, and a
// later set changes the text behind it.
const std::string* Users::hashOf(std::string_view name) const {
    auto it = people_.find(name);
    return it == people_.end() ? nullptr : &it->second.hash;
}

std::vector<std::string> Users::names() const {
    std::vector<std::string> names;
    for (const auto& [name, person] : people_) names.push_back(name);
    return names;
}

std::string hashPassword(std::string_view password) {
    initSodium();
    if (password.empty()) throw UsersError("a password may not be empty");
    char hash[crypto_pwhash_STRBYTES];
    // A fresh random salt goes into each hash, so the same password gives a different text every
    // time and has to be checked with verifyPassword, not by comparing hashes.
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw UsersError("there is not enough memory to hash the password");
    return hash;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    initSodium();
    // The salt and costs are read from the hash itself, so hashes made with other costs still
    // verify. A malformed hash gives false, just as a wrong password does.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace quen
