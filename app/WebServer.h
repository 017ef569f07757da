#pragma once
// The HTTP side of quen serve: the page and its files, the pictures of the Quen directory,
// the snapshot stream (/events) and the input (/input). It runs on its own threads and
// touches the desktop only through the input queue and the snapshot feed.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace quen {

class SnapshotFeed;
class WebInput;

struct WebServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string token;
    std::filesystem::path webDir;
    std::filesystem::path picturesDir;
};

class WebServer {
  public:
    WebServer(WebServerOptions options, WebInput& input, SnapshotFeed& feed);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and serves; throws std::runtime_error when the address cannot be bound.
    void start();
    // Closes the feed, which ends the streams, then the socket, and waits for the threads.
    void stop();
    int port() const { return port_; }
    // The address to open, token included.
    std::string address() const;

  private:
    void route();

    WebServerOptions options_;
    WebInput& input_;
    SnapshotFeed& feed_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> ended_ = false;
    int port_ = 0;
};

}  // namespace quen
