/*
 * Edits or lists the users file through the add, set, remove and list subcommands. Parsing fills
 * the shared members, and run() passes them to one function for the subcommand that was chosen.
 * The functions that change something read the whole file into a Users object, alter it in memory
 * and write it back as their last step before reporting, so an early return leaves the file as it
 * was. Passwords are held in Secret objects while they are in use.
 */
#include "app/cli/UserCommand.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/sessions/Users.h"

namespace quen {

namespace {

// Wipes the text when it goes, so that a password does not linger in freed memory.
struct Secret {
    std::string text;
    ~Secret() {
        // A plain memset on memory about to be freed may be optimized away; sodium_memzero is not.
        if (!text.empty()) sodium_memzero(text.data(), text.size());
    }
};

// Reads one line from the terminal with its echo off; the echo comes back whatever happens.
bool readUnseen(const char* prompt, Secret& into) {
    // The prompt goes to standard error, which keeps standard output for the report.
    std::cerr << prompt << std::flush;
    termios old{};
    // From here quiet means that the old settings were fetched, and after the next step that the
    // echo really is off; only then is there something to restore.
    bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios silent = old;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input not yet read, so keys typed before the prompt do not
        // become part of the password.
        quiet = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
    }
    // good() is false at end of input even when some characters came first, so a line must be
    // finished with Enter to count.
    bool read = std::getline(std::cin, into.text).good();
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // The Enter key was not echoed, so the line is ended here.
    std::cerr << "\n";
    if (into.text.ends_with('\r')) into.text.pop_back();
    return read;
}

// Reads the password into password; false, with the reason said on standard error, when
// there is none to use.
bool askPassword(const std::string& name, Secret& password) {
    // Input from a pipe or file is read once, with no prompt and no repeat. A last line without a
    // newline is accepted here, so printf 'pw' piped in gives "pw".
    if (!::isatty(STDIN_FILENO)) {
        if (!std::getline(std::cin, password.text)) {
            std::cerr << "quen user: no password on standard input\n";
            return false;
        }
        // A line ending in CR LF would otherwise leave the CR in the password.
        if (password.text.ends_with('\r')) password.text.pop_back();
        return true;
    }
    Secret again;
    // If the first read fails, the second prompt is not shown.
    if (!readUnseen(("Password for " + name + ": ").c_str(), password) ||
        !readUnseen("The same password again: ", again)) {
        std::cerr << "quen user: no password given\n";
        return false;
    }
    if (password.text != again.text) {
        std::cerr << "quen user: the two passwords differ; nothing was changed\n";
        return false;
    }
    return true;
}

// The designer mark as asked: set, taken away, or left as it is (nothing).
using DesignerMark = std::optional<bool>;

const char* markText(bool designer) {
    return designer ? "a designer" : "no designer";
}

int addUser(const std::string& name, const std::filesystem::path& file, DesignerMark designer) {
    // badUserName gives the reason for a refusal, and an empty string when the name may be used. A
    // refused name exits 2, the other failures here exit 1.
    if (std::string why = badUserName(name); !why.empty()) {
        std::cerr << "quen user: the name \"" << name << "\" may not be used: " << why << "\n";
        return 2;
    }
    try {
        // The file is read first, so that a broken one is reported before the password is
        // asked for.
        Users users = Users::read(file, true);
        Secret password;
        if (!askPassword(name, password)) return 1;
        if (password.text.empty()) {
            std::cerr << "quen user: a password may not be empty; nothing was changed\n";
            return 1;
        }
        bool added = users.set(name, password.text);
        // Comes after set(), so that a new person exists to be marked. Without a mark asked for, a
        // known person keeps theirs.
        if (designer) users.setDesigner(name, *designer);
        users.write(file);
        std::cout << "quen user: " << (added ? "added " : "changed the password of ") << name
                  << (added ? " to " : " in ") << file.string();
        // Asks the users rather than the option, so a mark kept from before is reported too.
        if (users.isDesigner(name)) std::cout << ", " << markText(true);
        std::cout << "\n";
        return 0;
    } catch (const UsersError& e) {
        std::cerr << "quen user: " << e.what() << "\n";
        return 1;
    }
}

int markUser(const std::string& name, const std::filesystem::path& file, bool designer) {
    try {
        Users users = Users::read(file, false);
        // False means that the name is unknown; the file is then not written.
        if (!users.setDesigner(name, designer)) {
            std::cerr << "quen user: there is no one called \"" << name << "\" in " << file.string()
                      << "\n";
            return 1;
        }
        users.write(file);
        std::cout << "quen user: " << name << " is " << markText(designer) << " in "
                  << file.string() << "\n";
        return 0;
    } catch (const UsersError& e) {
        std::cerr << "quen user: " << e.what() << "\n";
        return 1;
    }
}

int listUsers(const std::filesystem::path& file) {
    try {
        Users users = Users::read(file, false);
        // One name a line, with a tab and "designer" after those who are marked.
        for (const std::string& name : users.names())
            std::cout << name << (users.isDesigner(name) ? "\tdesigner" : "") << "\n";
        return 0;
    } catch (const UsersError& e) {
        std::cerr << "quen user: " << e.what() << "\n";
        return 1;
    }
}

int removeUser(const std::string& name, const std::filesystem::path& file) {
    try {
        Users users = Users::read(file, false);
        if (!users.remove(name)) {
            std::cerr << "quen user: there is no one called \"" << name << "\" in " << file.string()
                      << "\n";
            return 1;
        }
        // Reached only when someone was removed, so an unknown name does not rewrite the file.
        users.write(file);
        std::cout << "quen user: removed " << name << " from " << file.string() << "\n";
        return 0;
    } catch (const UsersError& e) {
        std::cerr << "quen user: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

CLI::App* UserCommand::define(CLI::App& program) {
    CLI::App* user = program.add_subcommand(
        "user", "Add, change or remove the people whom 'quen serve --users' admits");
    // Exactly one subcommand must be given; run() relies on this when it treats whatever is left
    // as remove.
    user->require_subcommand(1);
    add_ = user->add_subcommand(
        "add",
        "Add a person, or change their password: it is asked for twice, unseen, on a "
        "terminal, and read as one line of standard input otherwise");
    set_ = user->add_subcommand(
        "set", "Mark a person as a designer, or take the mark away, keeping their password");
    remove_ = user->add_subcommand("remove", "Remove a person");
    list_ = user->add_subcommand("list", "List the people, each designer marked as one");
    // The subcommands can share the same members, as only one is parsed in a run. list takes no
    // NAME.
    for (CLI::App* c : {add_, set_, remove_}) {
        c->add_option("NAME", name_,
                      "The person's name: at most 64 bytes, no control characters, no spaces "
                      "at either end")
            ->required();
    }
    // Two flags rather than one, so that giving neither can be told from asking for no mark.
    for (CLI::App* c : {add_, set_}) {
        CLI::Option* on = c->add_flag(
            "--designer", designer_,
            "The person may design the forms: a Design button shows on each form's title bar");
        CLI::Option* off = c->add_flag("--no-designer", notDesigner_,
                                       "The person may not design the forms; with neither, add "
                                       "leaves a known person as they were and a new one no "
                                       "designer");
        // Giving both is refused in parsing, so run() never has to choose between them.
        on->excludes(off);
    }
    for (CLI::App* c : {add_, set_, remove_, list_}) {
        c->add_option("--users", usersFile_,
                      "The users file: names with password hashes, never passwords")
            ->type_name("FILE")
            ->capture_default_str();
    }
    return user;
}

int UserCommand::run() {
    // --designer gives true, --no-designer false, and neither gives nothing.
    const DesignerMark mark = designer_      ? DesignerMark(true)
                              : notDesigner_ ? DesignerMark(false)
                                             : std::nullopt;
    if (add_->parsed()) return addUser(name_, usersFile_, mark);
    if (set_->parsed()) {
        // add may go without a mark, but set would have nothing to do; main prints this error and
        // exits 2.
        if (!mark) throw CommandLineError("set needs --designer or --no-designer");
        return markUser(name_, usersFile_, *mark);
    }
    if (list_->parsed()) return listUsers(usersFile_);
    return removeUser(name_, usersFile_);
}

}  // namespace quen
