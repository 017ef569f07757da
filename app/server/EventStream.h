#pragma once
// The page's snapshot stream (/events) as server-sent events, on the server's one thread:
// it holds no thread while it waits, and writes when the feed changes. The current
// snapshot goes first, whole, then each change from it (all that came while one was being
// written, or the whole snapshot again when the page asked or fell too far behind); a comment
// when it has said nothing for a while, which also finds out whether the page is still
// there. It ends with `superseded` when another page takes over and `closed` when the server
// stops.
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "app/server/ConnectionCount.h"
#include "app/server/WebConnection.h"

namespace quen {

class Session;

// The stream of one page tab of a session: its attach makes that tab the one that drives the
// session.
template <class Stream>
class EventStream : public WebPeer, public std::enable_shared_from_this<EventStream<Stream>> {
  public:
    EventStream(WebSite& site, Stream stream, ConnectionCount::Ticket ticket,
                std::shared_ptr<Session> session, std::string tab);
    ~EventStream() override;
    void start();
    void feedChanged(const SnapshotFeed* feed) override;
    // The stream ends by itself once the feed is closed.
    void stop() override {}

  private:
    void send(std::string text, bool last);
    void next();
    void watchPeer();
    void end();

    WebSite& site_;
    Stream stream_;
    ConnectionCount::Ticket ticket_;
    std::shared_ptr<Session> session_;
    std::string tab_;
    boost::asio::steady_timer quiet_;
    std::uint64_t reader_ = 0;
    std::uint64_t sent_ = 0;
    bool sentBusy_ = false;
    std::string sentWarning_;
    std::string out_;
    bool writing_ = false;
    bool ended_ = false;
    bool attached_ = false;
    char ignored_[512];
};

extern template class EventStream<PlainStream>;
extern template class EventStream<TlsStream>;

}  // namespace quen
