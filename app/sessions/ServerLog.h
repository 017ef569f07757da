#pragma once
// quen serve's log of the events an operator cares for, one line each on stderr: the server's
// start and stop, each session's start and end (its person and client address), logins that
// succeed or fail, refused record locks, store failures, designs reloaded and failures that
// nothing caught. As text, in the words of the program's other messages, or as JSON lines,
// one object each with its time and its event's name. Whatever a client gave (a name, an
// address a proxy passed on, a text a failure quotes) is escaped and cut to a bound, so that
// no client can forge a line or fill the log with one. Any thread may write.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quen {

class ServerLog {
  public:
    enum class Format { Text, Json };
    // The longest field written; more is cut, and says how much was left out.
    static constexpr std::size_t kMaxFieldBytes = 1000;

    struct Field {
        std::string name;
        std::string value;
        bool number = false;  // written as a JSON number
    };

    ServerLog(Format format, std::ostream& out) : format_(format), out_(out) {}
    // Text when stderr is a terminal, JSON lines otherwise (a service manager's journal).
    static Format defaultFormat();

    // event: a dotted name ("session.start"); what: the line as text says it; fields: what
    // JSON gives apart, and text after what, as "name value".
    void write(std::string_view event, std::string_view what,
               const std::vector<Field>& fields = {});
    Format format() const { return format_; }

  private:
    Format format_;
    std::mutex mutex_;
    std::ostream& out_;
};

}  // namespace quen
