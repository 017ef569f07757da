/*
 * Checks logins one at a time on a worker thread and slows down whoever keeps failing. An attempt
 * is either answered at once with a wait or queued; the worker then rereads the users file if its
 * time changed, verifies the password, settles the throttles of address and name, and calls back.
 * One mutex guards queue, throttles and stop flag. A second copy of the users, under its own
 * mutex, answers other threads without waiting for a password check.
 */
#include "app/sessions/Logins.h"

#include <sodium.h>

#include <iostream>

namespace quen {

namespace {

using Clock = std::chrono::steady_clock;

// Zeroes the bytes before clear(), which need not erase them; sodium_memzero is a write the
// compiler may not drop.
void wipe(std::string& text) {
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

// A file whose time cannot be read gives the default time, so one that vanishes looks changed.
std::filesystem::file_time_type writtenAt(const std::filesystem::path& file) {
    std::error_code ec;
    auto at = std::filesystem::last_write_time(file, ec);
    return ec ? std::filesystem::file_time_type() : at;
}

}  // namespace

Logins::Logins(std::filesystem::path file, LoginLimits limits)
    : file_(std::move(file)),
      limits_(limits),
      users_(Users::read(file_, false)),
      readAt_(writtenAt(file_)),
      decoy_(hashPassword("not anyone's password")),
      known_(users_),
      knownAt_(readAt_) {
    thread_ = std::thread([this] { run(); });
}

Logins::~Logins() {
    stop();
}

void Logins::stop() {
    {
        // Setting the flag under the mutex keeps the worker from missing it between its test and
        // its sleep. The join waits until the lock is released, as the worker needs it to wake.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& a : queue_) wipe(a.password);
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Logins::attempt(const std::string& address, std::string name, std::string password,
                     Done done) {
    std::unique_lock lock(mutex_);
    if (stopping_) return wipe(password);
    Throttle& at = addresses_[address];
    Throttle& as = names_[name];
    auto now = Clock::now();
    // One check under way is enough: the next may come once it is answered.
    auto waitOf = [&](const Throttle& t) {
        return t.checking
                   ? limits_.firstWait
                   : std::max(std::chrono::milliseconds(0),
                              std::chrono::ceil<std::chrono::milliseconds>(t.notBefore - now));
    };
    const bool addressWaits = at.checking || now < at.notBefore;
    const bool nameWaits = as.checking || now < as.notBefore;
    if (addressWaits || nameWaits) {
        auto wait = std::max(waitOf(at), waitOf(as));
        // The longer wait names the cause: 1 s left for the address and 4 s for the name give 4 s
        // and true; a tie goes to the address.
        const bool forName = nameWaits && (!addressWaits || waitOf(as) > waitOf(at));
        lock.unlock();
        wipe(password);
        return done({Verdict::Wait, {}, wait, forName});
    }
    // Marked under the same lock as the test above, so two attempts for one name cannot both pass;
    // settle() lifts the marks.
    at.checking = true;
    as.checking = true;
    queue_.push_back({address, std::move(name), std::move(password), std::move(done)});
    lock.unlock();
    wake_.notify_one();
}

void Logins::run() {
    for (;;) {
        Attempt attempt;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            attempt = std::move(queue_.front());
            queue_.pop_front();
        }
        Outcome outcome = check(attempt);
        wipe(attempt.password);
        attempt.done(std::move(outcome));
    }
}

Logins::Outcome Logins::check(Attempt& attempt) {
    refresh();
    const std::string* hash = users_.hashOf(attempt.name);
    // The password is verified before the null test, so an unknown name costs a check too, and a
    // password matching the decoy is still refused.
    bool right = verifyPassword(hash ? *hash : decoy_, attempt.password) && hash;
    std::lock_guard lock(mutex_);
    auto now = Clock::now();
    // Addresses and names that were let be long enough are forgotten, so that the maps stay
    // small.
    for (Throttles* throttles : {&addresses_, &names_})
        for (auto it = throttles->begin(); it != throttles->end();)
            if (!it->second.checking && now - it->second.notBefore > limits_.forgetAfter)
                it = throttles->erase(it);
            else
                ++it;
    auto wait = std::max(settle(addresses_, attempt.address, right, now),
                         settle(names_, attempt.name, right, now));
    if (right) return {Verdict::Admitted, attempt.name, {}, false, users_.isDesigner(attempt.name)};
    return {Verdict::Refused, {}, wait};
}

std::chrono::milliseconds Logins::settle(Throttles& throttles, const std::string& key, bool right,
                                         Clock::time_point now) {
    if (right) {
        throttles.erase(key);
        return {};
    }
    Throttle& t = throttles[key];
    t.checking = false;
    ++t.failures;
    auto wait = limits_.firstWait;
    // With limits of 1 s and 60 s, failures one to three wait 1, 2 and 4 s; the seventh would
    // reach 64 s and is cut to 60. Stopping at the limit also bounds the doubling.
    for (int i = 1; i < t.failures && wait < limits_.longestWait; ++i) wait *= 2;
    wait = std::min(wait, limits_.longestWait);
    t.notBefore = now + wait;
    return wait;
}

const Users& Logins::knownNow() {
    if (auto at = writtenAt(file_); at != knownAt_) {
        // Noted before reading, so an unreadable file is tried again only when its time changes,
        // not at every question.
        knownAt_ = at;
        try {
            known_ = Users::read(file_, false);
        } catch (const UsersError&) {
            // As for logins: the people read before stay until the file is put right.
        }
    }
    return known_;
}

bool Logins::stillKnown(const std::string& name) {
    std::lock_guard lock(knownMutex_);
    return knownNow().hashOf(name) != nullptr;
}

bool Logins::designs(const std::string& name) {
    std::lock_guard lock(knownMutex_);
    return knownNow().isDesigner(name);
}

void Logins::refresh() {
    auto at = writtenAt(file_);
    if (at == readAt_) return;
    readAt_ = at;
    try {
        users_ = Users::read(file_, false);
    } catch (const UsersError& e) {
        // The people read before keep their logins until the file is put right.
        std::cerr << "quen serve: " << e.what() << "; the users read before stay\n";
    }
}

}  // namespace quen
