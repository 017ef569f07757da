#include "fuzz/Entries.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>

#include "app/project/BuildData.h"
#include "app/project/ShippedModules.h"
#include "app/script/Script.h"
#include "app/server/ForwardedFor.h"
#include "app/server/ProxyHeader.h"
#include "app/server/TrustedProxies.h"
#include "app/sessions/WebProtocol.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Design.h"
#include "host/desktop/Desktop.h"
#include "host/tables/Fixtures.h"
#include "host/tables/TableName.h"

namespace quen::fuzz {

namespace {

namespace fs = std::filesystem;

// A temporary folder for this process: the shipped Quen directory, built once, and room
// for the files that inputs are written to.
class Workspace {
  public:
    Workspace() {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("quen-fuzz-" + std::to_string(rd()));
        fs::create_directories(root_);
        if (buildData(fs::path(QUEN_SOURCE_DIR) / "data", shipped(), shipped()) != 0) std::abort();
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path shipped() const { return root_ / "shipped"; }
    // The shipped Quen directory copied into an empty folder of the workspace. libFuzzer's
    // timer signal can interrupt a file's copy, which is then made again.
    fs::path freshShipped(const std::string& name) const {
        fs::path dir = fresh(name);
        for (int attempt = 1;; ++attempt) {
            std::error_code ec;
            fs::copy(shipped(), dir,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            if (!ec) return dir;
            if (ec != std::errc::interrupted || attempt == 10)
                throw fs::filesystem_error("cannot copy", shipped(), dir, ec);
        }
    }

    // Writes text to a file of the workspace and returns its path.
    fs::path write(const std::string& name, std::string_view text) const {
        fs::path file = root_ / name;
        std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        return file;
    }
    // An empty folder of the workspace, emptied again on every call.
    fs::path fresh(const std::string& name) const {
        fs::path dir = root_ / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

  private:
    fs::path root_;
};

const Workspace& workspace() {
    static const Workspace w;
    return w;
}

}  // namespace

void loadDesignText(std::string_view text) {
    try {
        loadDesign(workspace().write("Fuzzed.json", text));
    } catch (const Failure&) {
    }
}

void buildFixtureText(std::string_view text) {
    const Workspace& w = workspace();
    try {
        buildTable(w.write("Fuzzed.json", text), w.fresh("tables"));
    } catch (const Failure&) {
    }
}

void playScriptText(std::string_view text) {
    const Workspace& w = workspace();
    fs::path dir = w.freshShipped("play");
    ManualClock clock;
    Desktop desktop(clock);
    registerShippedModules(desktop);
    desktop.setAlias("Quen", dir);
    try {
        Script script{std::string(text), "fuzzed.quen"};
        script.play(desktop);
    } catch (const ScriptError&) {
    }
}

void parseWebInputText(std::string_view body) {
    try {
        parseWebInput(body);
    } catch (const WebInputError&) {
    }
}

void resolveTableText(std::string_view spec) {
    ManualClock clock;
    Desktop desktop(clock);
    desktop.setAlias("Quen", workspace().shipped());
    try {
        resolveTable(desktop, spec);
    } catch (const Failure&) {
    }
}

void readProxyHeaderBytes(std::string_view bytes) {
    const std::span<const unsigned char> all(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             bytes.size());
    if (all.empty() || !startsProxyHeader(all)) return;
    const ProxyHeader whole = readProxyHeader(all);
    if (whole.length > all.size() || whole.length > kMaxProxyHeaderBytes) std::abort();
    const bool done =
        whole.state == ProxyHeader::State::Local || whole.state == ProxyHeader::State::Proxied;
    if (done != (whole.length > 0)) std::abort();
    // The server reads the header as its bytes come: a shorter prefix may only ask for more,
    // or tell what the whole tells.
    for (std::size_t size = 1; size < all.size(); ++size) {
        const ProxyHeader part = readProxyHeader(all.first(size));
        if (part.state == ProxyHeader::State::Incomplete) continue;
        if (part.state != whole.state || part.length != whole.length ||
            part.client != whole.client || part.tls != whole.tls)
            std::abort();
    }
}

void readForwardedText(std::string_view lines) {
    static const TrustedProxies trusted = [] {
        TrustedProxies proxies;
        for (const char* network : {"127.0.0.0/8", "10.0.0.0/8", "::1", "2001:db8:aa::/48"})
            proxies.add(network);
        return proxies;
    }();
    std::vector<std::string_view> forwarded, xForwardedFor;
    for (std::size_t start = 0; start <= lines.size();) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string_view::npos) end = lines.size();
        const std::string_view line = lines.substr(start, end - start);
        start = end + 1;
        if (!line.empty())
            (line.front() == 'F' ? forwarded : xForwardedFor).push_back(line.substr(1));
    }
    // The headers as the proxy sent them, or with a hop that a client wrote before all the
    // others in the headers that count (Forwarded, else X-Forwarded-For).
    auto headOf = [&](bool spoofed) {
        WebRequestHead head;
        for (std::size_t i = 0; i < forwarded.size(); ++i)
            head.insert(
                boost::beast::http::field::forwarded,
                (spoofed && i == 0 ? "for=198.51.100.1, " : "") + std::string(forwarded[i]));
        for (std::size_t i = 0; i < xForwardedFor.size(); ++i)
            head.insert("X-Forwarded-For",
                        (spoofed && i == 0 && forwarded.empty() ? "198.51.100.1, " : "") +
                            std::string(xForwardedFor[i]));
        return head;
    };
    WebRequestHead head, spoofed;
    // A value the HTTP parser would never have let through is no input.
    try {
        head = headOf(false);
        spoofed = headOf(true);
    } catch (const std::exception&) {
        return;
    }
    const auto client = forwardedClient(head, trusted);
    // What a client writes to the left of the hop that names it counts for nothing.
    if (client && !trusted.trusts(*client) && forwardedClient(spoofed, trusted) != client)
        std::abort();
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"design", loadDesignText},       {"fixture", buildFixtureText},
        {"script", playScriptText},       {"web_input", parseWebInputText},
        {"table_name", resolveTableText}, {"proxy_header", readProxyHeaderBytes},
        {"forwarded", readForwardedText},
    };
    return all;
}

}  // namespace quen::fuzz
