#include "app/server/Serve.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/project/Resources.h"
#include "app/server/TlsContext.h"
#include "app/server/WebServer.h"
#include "app/sessions/Logins.h"
#include "app/sessions/Session.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/SnapshotFeed.h"
#include "app/sessions/WebGuard.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/tables/sqlite/Sqlite.h"

namespace quen {

namespace {

// What quen serve opens when no module is named: the demonstration form.
constexpr const char* kDefaultModule = "Pravel";
// How often an idle host looks whether the design file of an open form changed; each look
// publishes the snapshot only when it did.
constexpr std::int64_t kDesignLookMs = 500;
// How often an idle desktop asks its tables' files whether another process wrote to them.
constexpr std::int64_t kFileLookMs = 500;

// SIGINT and SIGTERM are blocked in every thread and taken here, so that the stop runs
// as ordinary code rather than in a signal handler.
class StopSignals {
  public:
    explicit StopSignals(std::function<void()> onStop) {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        thread_ = std::thread([this, onStop = std::move(onStop)] {
            const timespec tick{0, 200'000'000};
            while (!done_)
                if (sigtimedwait(&set_, nullptr, &tick) > 0) {
                    onStop();
                    return;
                }
        });
    }
    ~StopSignals() {
        done_ = true;
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

  private:
    sigset_t set_;
    sigset_t old_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

}  // namespace

int runServe(const ServeOptions& options, const std::function<void(Desktop&)>& setupDesktop) {
    const std::string module = options.module.empty() ? kDefaultModule : options.module;
    const ListenVerdict listen = judgeListen(options.host, !options.usersFile.empty(),
                                             !options.tlsCertificate.empty(), options.insecure);
    if (!listen.message.empty()) std::cerr << "quen serve: " << listen.message << "\n";
    if (listen.refused) return 2;
    // The certificate and key are read before any desktop opens or the port is taken.
    std::shared_ptr<boost::asio::ssl::context> tls;
    try {
        if (!options.tlsCertificate.empty() || !options.tlsKey.empty())
            tls = makeTlsContext(options.tlsCertificate, options.tlsKey);
    } catch (const std::runtime_error& e) {
        std::cerr << "quen serve: " << e.what() << "\n";
        return 2;
    }
    std::filesystem::path forms;
    std::filesystem::path pictures;
    std::mutex formsMutex;
    Sessions* everyone = nullptr;  // set before the first desktop starts
    // Each session's desktop, on the session's own thread.
    auto runner = [&](Session& session) {
        SteadyClock clock;
        Desktop desktop(clock);
        // What one desktop writes, the others show at once; what other processes write
        // shows within the time of a look at the files, taken while no input comes.
        session.input().setBetweenInputs(
            [&session, &everyone, seen = sql::threadWrites()](Desktop&) mutable {
                if (sql::threadWrites() == seen) return;
                seen = sql::threadWrites();
                everyone->tablesChanged(session);
            });
        session.input().setOnQuiet([&clock, looked = std::int64_t(0)](Desktop& d) mutable {
            if (clock.nowMs() - looked < kFileLookMs) return;
            looked = clock.nowMs();
            d.catchUpData(true);
        });
        try {
            setupDesktop(desktop);
            for (const auto& [name, dir] : options.aliases) desktop.setAlias(name, dir);
            session.input().setLongestWait(kDesignLookMs);
            desktop.setInput(&session.input());
            SnapshotFeed& feed = session.feed();
            session.input().onBusy([&feed](bool busy) { feed.setBusy(busy); });
            desktop.setSnapshotSink(
                [&feed](Snapshot snapshot) { feed.publish(std::move(snapshot)); });
            {
                std::lock_guard lock(formsMutex);
                forms = desktop.aliasDir(desktop.defaultAlias());
                pictures = desktop.aliasDir("Quen") / "pictures";
            }
            desktop.openForm(module);
        } catch (const Failure& f) {
            return session.ready(f.what());
        }
        session.ready("");
        desktop.run();
    };

    // Before any thread starts, so that every thread has the signals blocked.
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool stop = false;
    StopSignals signals([&] {
        std::lock_guard lock(stopMutex);
        stop = true;
        stopped.notify_all();
    });

    SteadyClock clock;
    SessionLimits limits;
    limits.maxSessions = options.maxSessions;
    limits.idleMs = options.idleMinutes * 60 * 1000;
    Sessions sessions(clock, limits, runner);
    everyone = &sessions;
    // The first desktop is set up before the server starts, so that a module that does not
    // open is reported at once.
    if (std::string failure = sessions.prepare(); !failure.empty()) {
        std::cerr << "quen serve: cannot open " << module << ": " << failure << "\n";
        return 1;
    }

    WebServerOptions serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.token = makeToken();
    serverOptions.webDir = webDir();
    serverOptions.picturesDir = pictures;
    serverOptions.formsDir = forms;
    if (!options.usersFile.empty()) try {
            serverOptions.logins = std::make_shared<Logins>(options.usersFile);
        } catch (const UsersError& e) {
            std::cerr << "quen serve: " << e.what() << "\n";
            return 1;
        }
    serverOptions.tls = tls;
    WebServer server(serverOptions, sessions);
    try {
        server.start();
    } catch (const std::runtime_error& e) {
        std::cerr << "quen serve: " << e.what() << "\n";
        return 1;
    }
    std::cout << "quen serves " << module << " at " << server.address() << std::endl;

    // Idle sessions are looked for now and then; their time is counted in minutes.
    for (std::unique_lock lock(stopMutex); !stop;)
        if (!stopped.wait_for(lock, std::chrono::seconds(1), [&] { return stop; }))
            sessions.endIdle();
    server.stop();
    std::cout << "quen serve: stopped" << std::endl;
    return 0;
}

}  // namespace quen
