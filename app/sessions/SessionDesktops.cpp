#include "app/sessions/SessionDesktops.h"

#include <cstdint>

#include "app/sessions/ServerCounts.h"
#include "app/sessions/ServerLog.h"
#include "app/sessions/SnapshotFeed.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/FailureLog.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"

namespace quen {

namespace {

// What the log calls each notice, and how its line begins as text.
std::pair<const char*, const char*> logged(DesktopNotice::Kind kind) {
    switch (kind) {
        case DesktopNotice::Kind::LockRefused:
            return {"lock.refused", "quen serve: lock refused: "};
        case DesktopNotice::Kind::StoreFailed:
            return {"store.failed", "quen serve: store failure: "};
        case DesktopNotice::Kind::DesignReloaded:
            return {"design.reloaded", "quen serve: design reloaded: "};
        case DesktopNotice::Kind::Failure:
            break;
    }
    return {"method.failed", "quen: failure in "};
}

// How often the host looks whether the design file of an open form changed; each look
// publishes the snapshot only when it did.
constexpr std::int64_t kDesignLookMs = 500;
// How often an idle desktop asks its tables' files whether another process wrote to them.
constexpr std::int64_t kFileLookMs = 500;

}  // namespace

void SessionDesktops::run(Session& session) {
    SteadyClock clock;
    Desktop desktop(clock);
    // What one desktop writes, the desktops that show its table show at once (told by the
    // table's notices); what other processes write shows within the time of a look at the
    // files, taken while no input comes. The design files of the open forms are looked at
    // between inputs, with or without input, and a change published at once.
    desktop.setOnTablesChanged([&session] { session.tablesChanged(); });
    session.input().setBetweenInputs([&clock, looked = std::int64_t(0)](Desktop& d) mutable {
        if (clock.nowMs() - looked < kDesignLookMs) return;
        looked = clock.nowMs();
        d.lookAtDesigns();
        d.publish();
    });
    session.input().setOnQuiet([&clock, looked = std::int64_t(0)](Desktop& d) mutable {
        if (clock.nowMs() - looked < kFileLookMs) return;
        looked = clock.nowMs();
        d.catchUpData(true);
    });

    try {
        if (setup_.setupDesktop) setup_.setupDesktop(desktop);
        for (const auto& [name, dir] : setup_.aliases) desktop.setAlias(name, dir);
        session.input().setLongestWait(kDesignLookMs);
        desktop.setInput(&session.input());
        SnapshotFeed& feed = session.feed();
        session.input().onBusy([&feed](bool busy) { feed.setBusy(busy); });
        if (ServerCounts* counts = setup_.counts.get())
            session.input().onHandled([counts](auto took) { counts->inputHandled(took); });
        if (setup_.log) desktop.setFailuresToStderr(false);
        desktop.setNoticeListener([this, &session, &clock, allowance = LineAllowance()](
                                      const DesktopNotice& notice) mutable {
            if (setup_.counts) setup_.counts->noticed(notice);
            std::uint64_t leftOut = 0;
            if (!setup_.log || !allowance.take(clock.nowMs(), leftOut)) return;
            const auto [event, text] = logged(notice.kind);
            std::vector<ServerLog::Field> fields = {
                {"session", std::to_string(session.serial()), true},
                {"person", session.person()},
            };
            if (leftOut) fields.push_back({"leftOut", std::to_string(leftOut), true});
            setup_.log->write(event, text + notice.text, fields);
        });
        desktop.setSnapshotSink([&feed](const Published& p) { feed.publish(p.whole, p.change); });
        {
            std::lock_guard lock(mutex_);
            forms_ = desktop.aliasDir(desktop.defaultAlias());
            pictures_ = desktop.aliasDir("Quen") / "pictures";
            stores_ = {desktop.aliasTarget(desktop.defaultAlias()), desktop.aliasTarget("Quen")};
            for (const auto& alias : setup_.aliases) stores_.push_back(alias.second);
        }
        desktop.openForm(setup_.module);
    } catch (const Failure& f) {
        return session.ready(f.what());
    }
    std::shared_ptr<void> beside;
    try {
        if (setup_.beside) beside = setup_.beside(desktop, session);
    } catch (const Failure& f) {
        return session.ready(f.what());
    }
    session.ready("");
    desktop.run();
}

std::filesystem::path SessionDesktops::formsDir() const {
    std::lock_guard lock(mutex_);
    return forms_;
}

std::vector<AliasTarget> SessionDesktops::storeTargets() const {
    std::lock_guard lock(mutex_);
    return stores_;
}

std::filesystem::path SessionDesktops::picturesDir() const {
    std::lock_guard lock(mutex_);
    return pictures_;
}

}  // namespace quen
