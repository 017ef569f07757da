/*
 * Writes one page's events to its connection, one write at a time. start() registers the stream,
 * attaches it to the session and sends the head; from then on each finished write calls next(),
 * which polls the feed and either sends the next piece or arms the keep-alive timer. While the
 * stream is idle, feedChanged() calls next() again. Pending handlers hold the stream by shared
 * pointer, so once end() has closed the socket and they have finished, the destructor takes the
 * stream out of the site and the session.
 */
#include "app/server/EventStream.h"

#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "app/server/WebServer.h"
#include "app/sessions/Session.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/SnapshotFeed.h"

namespace quen {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

constexpr auto kKeepAlive = std::chrono::seconds(10);

// An id of 0 leaves the id line out, so only snapshots and diffs carry one. A line break ends the
// data field, so data must hold none of its own.
std::string sseEvent(const char* event, const std::string& data, std::uint64_t id = 0) {
    std::string out;
    if (id) out += "id: " + std::to_string(id) + "\n";
    out += std::string("event: ") + event + "\ndata: " + data + "\n\n";
    return out;
}

}  // namespace

template <class Stream>
EventStream<Stream>::EventStream(WebSite& site, Stream stream, ConnectionCount::Ticket ticket,
                                 std::shared_ptr<Session> session, std::string tab)
    : site_(site),
      stream_(std::move(stream)),
      ticket_(std::move(ticket)),
      session_(std::move(session)),
      tab_(std::move(tab)),
      quiet_(stream_.get_executor()) {
    // The watch on the page never times out; each write has its own deadline.
    beast::get_lowest_layer(stream_).expires_never();
}

template <class Stream>
EventStream<Stream>::~EventStream() {
    site_.peers.erase(this);
    auto [from, to] = site_.readers.equal_range(&session_->feed());
    for (auto it = from; it != to; ++it)
        if (it->second == this) {
            // Several streams may share this feed, so only this one's entry goes; the loop must
            // stop here, as erasing makes the iterator invalid.
            site_.readers.erase(it);
            break;
        }
    // The page is gone from the session until another of its streams attaches.
    if (attached_) site_.routes.sessions().streamEnded(*session_);
}

// A shared pointer must own the stream before this runs, since the handlers take one from it; the
// constructor could not do this work.
template <class Stream>
void EventStream<Stream>::start() {
    site_.peers.insert(this);
    site_.readers.emplace(&session_->feed(), this);
    site_.routes.sessions().touch(*session_);
    reader_ = session_->attach(tab_);
    attached_ = true;
    watchPeer();
    send(WebRoutes::eventStreamHead() + "retry: 1000\n\n", false);
}

template <class Stream>
void EventStream<Stream>::feedChanged(const SnapshotFeed* feed) {
    // A change during a write is not lost: the write's handler calls next(), which polls again.
    if (feed == &session_->feed() && !writing_ && !ended_) next();
}

template <class Stream>
void EventStream<Stream>::next() {
    SnapshotFeed::Frame frame;
    switch (session_->feed().poll(reader_, sent_, frame)) {
        case SnapshotFeed::News::Frame: {
            sent_ = frame.version;
            if (frame.whole) return send(sseEvent("snapshot", frame.json, frame.version), false);
            std::string events;
            // The diffs lead up to frame.version: with version 12 and 3 diffs this starts at 9,
            // and the events get the ids 10, 11 and 12.
            std::uint64_t version = frame.version - frame.diffs.size();
            for (const std::string& diff : frame.diffs) events += sseEvent("diff", diff, ++version);
            return send(std::move(events), false);
        }
        case SnapshotFeed::News::None:
            // Each pass sends one thing at most; once the warning is written, next() runs again
            // and can come to the busy flag.
            if (std::string warning = session_->feed().warning(); warning != sentWarning_) {
                sentWarning_ = warning;
                return send(sseEvent("warning", nlohmann::json{{"text", warning}}.dump()), false);
            }
            // Only the latest word: a host busy for a moment may never be told of.
            if (bool busy = session_->feed().busy(); busy != sentBusy_) {
                sentBusy_ = busy;
                return send(sseEvent("busy", busy ? "true" : "false"), false);
            }
            quiet_.expires_after(kKeepAlive);
            return quiet_.async_wait([self = this->shared_from_this()](error_code ec) {
                // A wait that had already run out when send() cancelled it still arrives without
                // an error, so the flags are checked too.
                if (!ec && !self->writing_ && !self->ended_) self->send(": still here\n\n", false);
            });
        case SnapshotFeed::News::Superseded:
            return send(sseEvent("superseded", "{}"), true);
        case SnapshotFeed::News::Closed:
            return send(
                sseEvent("closed",
                         nlohmann::json{{"reason", session_->feed().closedReason()}}.dump()),
                true);
    }
}

template <class Stream>
void EventStream<Stream>::send(std::string text, bool last) {
    quiet_.cancel();
    writing_ = true;
    // The buffer only points at the text, so out_ must keep it unchanged until the write ends.
    out_ = std::move(text);
    beast::get_lowest_layer(stream_).expires_after(site_.limits.transferDeadline);
    asio::async_write(stream_, asio::buffer(out_),
                      [self = this->shared_from_this(), last](error_code ec, std::size_t) {
                          self->writing_ = false;
                          if (ec || last) return self->end();
                          self->next();
                      });
}

// The page sends nothing after its request; the read ends when the page goes, and the
// stream with it.
template <class Stream>
void EventStream<Stream>::watchPeer() {
    stream_.async_read_some(asio::buffer(ignored_),
                            [self = this->shared_from_this()](error_code ec, std::size_t) {
                                if (ec) return self->end();
                                self->watchPeer();
                            });
}

template <class Stream>
void EventStream<Stream>::end() {
    // Closing makes the other pending operations fail, and their handlers may call this again.
    if (ended_) return;
    ended_ = true;
    quiet_.cancel();
    beast::get_lowest_layer(stream_).close();
}

template class EventStream<PlainStream>;
template class EventStream<TlsStream>;

}  // namespace quen
