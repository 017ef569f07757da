#include "app/server/Serve.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "app/designer/ClassPalette.h"
#include "app/designer/DesignKeyOrder.h"
#include "app/designer/SessionDesigner.h"
#include "app/project/Resources.h"
#include "app/server/Health.h"
#include "app/server/ServeCapacity.h"
#include "app/server/TlsContext.h"
#include "app/server/WebServer.h"
#include "app/sessions/Logins.h"
#include "app/sessions/ServerCounts.h"
#include "app/sessions/ServerLog.h"
#include "app/sessions/SessionDesktops.h"
#include "app/sessions/Sessions.h"
#include "app/sessions/WebGuard.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Design.h"
#include "host/desktop/Desktop.h"
#include "host/tables/History.h"
#include "host/tables/TableStore.h"

namespace quen {

namespace {

// The designer of a desktop, with the classes of the class form its alias holds (none when it
// holds no class form) and the checker of quen check, made when the desktop first designs
// (none without a class form to check instances against). At the tokened address the
// desktop designs as "the developer"; a desktop of people who log in designs only once a
// designer logged in to it. A designer of another session of the same person has the
// desktop's designs handed over through the session's input.
std::shared_ptr<void> designerOf(Desktop& desktop, Session& session, const DesignKeyOrder& order,
                                 bool people) {
    struct Beside {
        ClassPalette classes;
        bool checks = false;
        std::unique_ptr<DesignSchema> schema;
        std::unique_ptr<DesignChecker> checker;
        std::unique_ptr<SessionDesigner> designer;
    };
    auto out = std::make_shared<Beside>();
    const std::filesystem::path classForm =
        desktop.resolveName(":Quen:Corvane").first / "Corvane.json";
    if (std::filesystem::exists(classForm)) {
        out->classes = ClassPalette(*loadDesign(classForm).root->children().front());
        out->checks = true;
    }
    Beside* beside = out.get();
    auto checker = [beside, &desktop]() -> const DesignChecker* {
        if (beside->checks && !beside->checker) {
            beside->schema = std::make_unique<DesignSchema>(designSchemaFile());
            beside->checker = std::make_unique<DesignChecker>(desktop, *beside->schema);
        }
        return beside->checker.get();
    };
    auto post = [&session](std::function<void(Desktop&)> task) {
        return session.input().post(std::move(task));
    };
    out->designer = std::make_unique<SessionDesigner>(
        desktop,
        DesignSetup{order, out->classes, DesignLocks::ofProgram(), "the developer", checker, post});
    // The login's task, which runs after this, says whether the person designs.
    if (people) desktop.setMayDesign(false);
    return out;
}

// What each open page shows while the server drains for a stop.
constexpr const char* kRestartWarning = "The server is restarting: post or cancel your edit";
// What quen serve opens when no module is named: the demonstration form.
constexpr const char* kDefaultModule = "Pravel";
// SIGINT and SIGTERM are blocked in every thread and taken here, so that the stop runs
// as ordinary code rather than in a signal handler; each one that comes is told.
class StopSignals {
  public:
    explicit StopSignals(std::function<void(int)> onSignal) {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        thread_ = std::thread([this, onSignal = std::move(onSignal)] {
            const timespec tick{0, 200'000'000};
            while (!done_)
                if (int signal = sigtimedwait(&set_, nullptr, &tick); signal > 0) onSignal(signal);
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

// Drops the history rows older than the days kept from every place, saying how many went; a
// place whose history cannot be trimmed is said and left for the next time.
void dropOldHistory(const ServeOptions& options) {
    const std::string before = historyTimeDaysAgo(options.historyDays);
    std::size_t dropped = 0;
    for (const AliasTarget& place : options.historyPlaces) {
        try {
            dropped += dropStoredHistory(place, before);
        } catch (const Failure& f) {
            std::cerr << "quen serve: warning: " << f.what() << "\n";
        }
    }
    std::cout << "quen serve: kept " << options.historyDays << " days of history, dropped "
              << dropped << (dropped == 1 ? " older row" : " older rows") << std::endl;
}

// How often a drain asks the desktops whether an edit is still open.
constexpr auto kDrainLook = std::chrono::milliseconds(100);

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
    // Each session's desktop, on the session's own thread.
    auto counts = std::make_shared<ServerCounts>();
    auto log =
        std::make_shared<ServerLog>(options.logFormat == "json"   ? ServerLog::Format::Json
                                    : options.logFormat == "text" ? ServerLog::Format::Text
                                                                  : ServerLog::defaultFormat(),
                                    std::cerr);
    SessionDesktopSetup desktopSetup{module, setupDesktop, options.aliases, {}, counts, log};
    std::optional<DesignKeyOrder> keyOrder;
    // People who log in design when the users file marks them as designers.
    const bool people = !options.usersFile.empty();
    if (options.design || people) {
        try {
            keyOrder = DesignKeyOrder::fromFile(designSchemaFile());
        } catch (const Failure& f) {
            std::cerr << "quen serve: " << f.what() << "\n";
            return 2;
        }
        desktopSetup.beside = [&keyOrder, people](Desktop& desktop, Session& session) {
            return designerOf(desktop, session, *keyOrder, people);
        };
    }
    SessionDesktops desktops(std::move(desktopSetup));

    // Before any thread starts, so that every thread has the signals blocked.
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool interrupted = false;  // Ctrl+C: stop at once
    int terminations = 0;      // SIGTERM: the first drains, the second stops at once
    StopSignals signals([&](int signal) {
        std::lock_guard lock(stopMutex);
        if (signal == SIGINT)
            interrupted = true;
        else
            ++terminations;
        stopped.notify_all();
    });
    auto stopAsked = [&] { return interrupted || terminations > 0; };
    auto stopNow = [&] { return interrupted || terminations > 1; };

    SteadyClock clock;
    const ServeCapacity capacity = serveCapacity(options.maxSessions, options.maxConnections);
    SessionLimits limits;
    limits.maxSessions = capacity.sessions;
    limits.idleMs = options.idleMinutes * 60 * 1000;
    limits.pageGraceMs = options.designGraceSeconds * 1000;
    Sessions sessions(clock, limits, desktops.runner());
    // A designer whose page is gone gives the form back for others, keeping their work.
    sessions.onPageGone([](Desktop& desktop) {
        if (SessionDesigner* designer = SessionDesigner::of(desktop)) designer->pageGone();
    });
    sessions.setLog(log.get());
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
    serverOptions.picturesDir = desktops.picturesDir();
    serverOptions.schemaFile = designSchemaFile();
    serverOptions.formsDir = desktops.formsDir();
    if (!options.usersFile.empty()) try {
            serverOptions.logins = std::make_shared<Logins>(options.usersFile);
        } catch (const UsersError& e) {
            std::cerr << "quen serve: " << e.what() << "\n";
            return 1;
        }
    serverOptions.tls = tls;
    serverOptions.trustedProxies = options.trustedProxies;
    serverOptions.limits.connections = capacity.connections;
    serverOptions.counts = counts;
    serverOptions.metricsToken = options.metricsToken;
    serverOptions.metricsPort = options.metricsPort;
    serverOptions.log = log;
    serverOptions.health = std::make_shared<Health>(
        [&desktops] { return desktops.storeTargets(); }, std::chrono::seconds(2),
        [log](const std::string& problem) {
            if (problem.empty())
                log->write("store.reachable", "quen serve: the stores can be reached again");
            else
                log->write("store.unreachable",
                           "quen serve: a store cannot be reached: " + problem);
        });
    serverOptions.health->start();
    serverOptions.design = options.design;
    WebServer server(serverOptions, sessions);
    try {
        server.start();
    } catch (const std::runtime_error& e) {
        std::cerr << "quen serve: " << e.what() << "\n";
        return 1;
    }
    std::cout << "quen serves " << module << " at " << server.address() << std::endl;
    // The address without the token, which no log may hold.
    const std::string listening =
        serverOptions.scheme() + urlHost(options.host) + ":" + std::to_string(server.port());
    log->write("server.start", "quen serve: started, serving " + module + " at " + listening,
               {{"module", module}, {"address", listening}});
    if (server.metricsPort() >= 0)
        std::cout << "quen serves its metrics at http://127.0.0.1:" << server.metricsPort()
                  << "/metrics" << std::endl;

    // Idle sessions are looked for now and then; their time is counted in minutes. Old history
    // goes at the start and then daily.
    auto historyDropped = std::chrono::steady_clock::now();
    if (options.historyDays > 0) dropOldHistory(options);
    for (std::unique_lock lock(stopMutex); !stopAsked();) {
        if (stopped.wait_for(lock, std::chrono::seconds(1), stopAsked)) break;
        sessions.endIdle();
        if (options.historyDays > 0 &&
            std::chrono::steady_clock::now() - historyDropped >= std::chrono::hours(24)) {
            historyDropped = std::chrono::steady_clock::now();
            dropOldHistory(options);
        }
    }
    // A SIGTERM drains: the balancer is told to send no one new, no session opens, and the
    // people who have an edit open may post or cancel it until the time runs out.
    const bool drain = !stopNow() && options.drainSeconds > 0;
    std::size_t editsLeft = 0;
    if (drain) {
        log->write("server.drain",
                   "quen serve: draining for a stop: open edits may post for up to " +
                       std::to_string(options.drainSeconds) + " seconds",
                   {{"sessions", std::to_string(sessions.count()), true},
                    {"seconds", std::to_string(options.drainSeconds), true}});
        serverOptions.health->drain();
        sessions.drain(kRestartWarning);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.drainSeconds);
        std::unique_lock lock(stopMutex);
        while (!stopNow() && std::chrono::steady_clock::now() < until) {
            lock.unlock();
            editsLeft = sessions.editsOpen();
            lock.lock();
            if (editsLeft == 0) break;
            stopped.wait_for(lock, kDrainLook, stopNow);
        }
    }
    sessions.endAll(drain ? Sessions::kRestarting : "");
    server.stop();
    std::string why = !drain ? "stopped at once" : editsLeft == 0 ? "drained" : "the drain ran out";
    if (drain && editsLeft) {
        std::lock_guard lock(stopMutex);
        if (stopNow()) why = "a second SIGTERM";
    }
    log->write("server.stop", "quen serve: stopped",
               {{"why", why}, {"editsCancelled", std::to_string(editsLeft), true}});
    std::cout << "quen serve: stopped" << std::endl;
    return 0;
}

}  // namespace quen
