/*
 * Declares the options of the serve and design commands, which differ only in name and in how
 * design mode is turned on, and turns them into the ServeOptions that runServe works from. Most
 * options are parsed straight into options_; the port, the proxies and the history days are held
 * apart, because run() must check them or weigh them against the project first. The project's
 * settings fill in only what the command line left open.
 */
#include "app/cli/ServeCommand.h"

namespace quen {

namespace {

// Takes digits alone: "8080" gives 8080, while "", "-1", "80a" and "70000" throw BadValue.
int readPort(const std::string& text) {
    // The order matters: the length and digit tests come first, so std::stoi sees one to five
    // digits and can neither throw nor overflow.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) > 65535)
        throw BadValue("--port", text, "a port is a number from 0 to 65535");
    return std::stoi(text);
}

// A whole number, refused outside least to most.
template <typename Number>
CLI::Option* addNumber(CLI::App& command, const std::string& name, Number& into,
                       const std::string& unit, long long least, long long most,
                       const std::string& help) {
    // Both ends are allowed: a range of 16 to 10000000 takes 16 and 10000000 themselves. The check
    // runs during parsing, so run() finds the number already in range.
    return command.add_option(name, into, help)->type_name(unit)->check(CLI::Range(least, most));
}

}  // namespace

CLI::App* ServeCommand::define(CLI::App& program) {
    // The name given to the constructor decides both the subcommand's word and its behaviour.
    const bool design = name_ == "design";
    CLI::App* serve = program.add_subcommand(
        name_, design ? "Serve a form to the browser with design mode for the address it prints, "
                        "until Ctrl+C"
                      : "Serve a form to the browser until Ctrl+C");
    // The design command sets the option while it is being defined and offers no --design flag, so
    // its command line cannot turn design mode off. Each command object has its own options_, so
    // serve is not affected.
    if (design)
        options_.design = true;
    else
        serve->add_flag("--design", options_.design,
                        "Let the tokened address design the forms (as quen design does); with "
                        "--users, the people marked as designers design, with or without it");
    serve->add_option("MODULE", options_.module,
                      "The module to open; the project's \"open\" form, or the demonstration "
                      "form Pravel, when none is named");
    serve->add_option("--port", port_, "The port to listen on; 0 takes a free one")
        ->type_name("N")
        ->capture_default_str();
    serve
        ->add_option("--host", options_.host,
                     "The address to listen on; beyond loopback it needs --users and TLS, or "
                     "--insecure")
        ->type_name("H")
        ->capture_default_str();
    // No default is captured for this limit or the next; their help texts describe it in words
    // instead.
    addNumber(*serve, "--max-sessions", options_.maxSessions, "N", 1, 100000,
              "How many browser sessions may be open at once; more are refused (by "
              "default as many as the machine's descriptors and memory hold)");
    addNumber(*serve, "--max-connections", options_.maxConnections, "N", 16, 10000000,
              "How many connections may be open at once in all; more are closed as "
              "they come (by default as many as the process may open, less 64)");
    // The upper bound is 5256000 minutes, ten years of 365 days.
    addNumber(*serve, "--idle-minutes", options_.idleMinutes, "M", 1, 10 * 365 * 24 * 60,
              "A session without input for this long is ended, its forms closed")
        ->capture_default_str();
    // At most 86400 seconds, one day.
    addNumber(*serve, "--design-grace", options_.designGraceSeconds, "S", 1, 24 * 60 * 60,
              "A designer whose page has been gone for this many seconds gives the forms "
              "they design back for others (their unsaved work is kept for them)")
        ->capture_default_str();
    serve
        ->add_option("--users", options_.usersFile,
                     "Admit the people of FILE (made by 'quen user add') through a login page; "
                     "without it the printed address's token admits, as one shared person")
        ->type_name("FILE");
    CLI::Option* tlsCert =
        serve
            ->add_option("--tls-cert", options_.tlsCertificate,
                         "Speak HTTPS with the certificate chain in FILE (PEM), TLS 1.2 or later")
            ->type_name("FILE");
    CLI::Option* tlsKey =
        serve
            ->add_option("--tls-key", options_.tlsKey,
                         "The private key of the --tls-cert certificate, in FILE (PEM, no "
                         "passphrase)")
            ->type_name("FILE");
    // Each of the two needs the other, so a certificate without its key, or a key without its
    // certificate, is refused in parsing.
    tlsCert->needs(tlsKey);
    tlsKey->needs(tlsCert);
    // Gathered as plain text, one entry for each network; run() checks them.
    serve
        ->add_option("--trusted-proxy", trustedProxies_,
                     "A load balancer or proxy (an address, or a network such as 10.0.0.0/8), "
                     "whose PROXY protocol v2 header or Forwarded / X-Forwarded-For headers name "
                     "the client; repeat it for more. Other peers' such headers are ignored")
        ->type_name("CIDR");
    // The least value is 1, which leaves 0 in historyDays_ to mean that the option was not given.
    addNumber(*serve, "--history-days", historyDays_, "N", 1, kMaxHistoryDays,
              "Keep N days of every record's history in the tables, dropping older rows "
              "at the start and daily; the project's \"historyDays\", else all of it");
    addNumber(*serve, "--metrics-port", options_.metricsPort, "N", 0, 65535,
              "Serve /metrics (Prometheus text format) alone on this port of 127.0.0.1, "
              "with no token; 0 takes a free one");
    // The environment variable is read only when the option is absent from the command line, so
    // the option wins when both are there.
    serve
        ->add_option("--metrics-token", options_.metricsToken,
                     "Serve /metrics on the server's own port to requests that carry TOKEN as "
                     "'Authorization: Bearer TOKEN'; QUEN_METRICS_TOKEN in the environment may "
                     "hold it instead, out of the process list")
        ->type_name("TOKEN")
        ->envname("QUEN_METRICS_TOKEN");
    addNumber(*serve, "--drain-seconds", options_.drainSeconds, "S", 0, 24 * 60 * 60,
              "On SIGTERM, how long people may still post or cancel the edits they have "
              "open, while no one new comes in; a second SIGTERM stops at once")
        ->capture_default_str();
    serve
        ->add_option("--log-format", options_.logFormat,
                     "How the log on stderr is written: text, or json (one JSON object a line); "
                     "by default text on a terminal and JSON lines elsewhere")
        ->type_name("text|json")
        ->check(CLI::IsMember({"text", "json"}));
    serve->add_flag("--insecure", options_.insecure,
                    "Listen beyond loopback without --users or TLS all the same, with a warning");
    desktop_.addTo(*serve);
    return serve;
}

// Finishes the options in order and then serves: desktop_ is read first, because the project and
// the aliases used below come from it.
int ServeCommand::run() {
    desktop_.read(name_);
    options_.port = readPort(port_);
    for (const std::string& network : trustedProxies_) try {
            options_.trustedProxies.add(network);
        } catch (const std::invalid_argument& e) {
            // Rethrown as BadValue so that the message names the option and the very network that
            // was refused, which helps when the option was repeated.
            throw BadValue("--trusted-proxy", network, e.what());
        }
    // A module named on the command line wins over the project's open form; with neither, the
    // module stays empty.
    if (options_.module.empty() && desktop_.project()) options_.module = desktop_.project()->open;
    // The command line's aliases apply after each desktop's own setup.
    options_.aliases = desktop_.aliases();
    // The command line comes before the project: --history-days 30 over a project's 90 keeps 30
    // days. With neither, options_.historyDays keeps the value it began with.
    if (historyDays_ > 0)
        options_.historyDays = historyDays_;
    else if (desktop_.project() && desktop_.project()->historyDays)
        options_.historyDays = *desktop_.project()->historyDays;
    // The alias targets are needed only when history is to be trimmed, so they are left unset
    // otherwise.
    if (options_.historyDays > 0) options_.historyPlaces = desktop_.aliasTargets();
    // The callback refers to this command's own desktop_, so it must not be called after the
    // command is gone. It sets up the modules only; the aliases travel in options_.
    return runServe(options_, [&](Desktop& desktop) { desktop_.setUpModules(desktop); });
}

}  // namespace quen
