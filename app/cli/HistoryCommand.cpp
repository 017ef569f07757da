/*
 * Opens a table through a desktop, then either installs the history trigger or reads history rows
 * and prints them as aligned columns. With a KEY the rows of that record are read; without one,
 * the rows of each record are read in turn and merged by time. Failures of the table give status
 * 1, while a key that does not read is thrown as a BadValue.
 */
#include "app/cli/HistoryCommand.h"

#include <algorithm>
#include <iostream>

#include "host/core/Characters.h"
#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/tables/TCursor.h"

namespace quen {

namespace {

// The rows as columns, each as wide as its widest cell; the last column runs on.
void printColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length; a column gets its width when a row first reaches it.
            if (widths.size() <= c) widths.push_back(0);
            // Counts code points, not bytes, so that text beyond ASCII still lines up: é is two
            // bytes in UTF-8 but one column.
            widths[c] = std::max(widths[c],
                                 static_cast<std::size_t>(codePointCount(row[c], row[c].size())));
        }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // Pads to the column's width plus a gap of two: a cell of 4 in a column of 6 gets 4
            // spaces. The last cell gets none, which avoids trailing blanks.
            if (c + 1 < row.size())
                line += std::string(
                    widths[c] - static_cast<std::size_t>(codePointCount(row[c], row[c].size())) + 2,
                    ' ');
        }
        std::cout << line << "\n";
    }
}

}  // namespace

CLI::App* HistoryCommand::define(CLI::App& program) {
    CLI::App* command = program.add_subcommand(
        "history",
        "Print the history of a table's records (every insert, post and delete made through "
        "Quen, oldest first), or of one record");
    desktop_.addTo(*command);
    command
        ->add_option("TABLE", table_,
                     "The table (\":Alias:Name\", or a name of the Quen "
                     "directory)")
        ->required();
    command->add_option("KEY", key_,
                        "The record's key: its value, the values of a key of several fields "
                        "separated by commas, or a record number for a table without a key");
    command->add_flag("--install", install_,
                      "Install a trigger in the table's database that records the changes other "
                      "programs make too (PostgreSQL only)");
    return command;
}

int HistoryCommand::run() {
    desktop_.read("history");
    ManualClock clock;
    Desktop desktop(clock);
    desktop_.setUp(desktop);
    TCursor cursor;
    try {
        cursor.open(desktop, table_);
        // Returns before KEY is looked at, so --install prints no history.
        if (install_) {
            cursor.installHistoryTrigger();
            std::cout << "quen history: the changes other programs make to " << table_
                      << " are now recorded in its history too\n";
            return 0;
        }
    } catch (const Failure& f) {
        std::cerr << "quen history: " << f.what() << "\n";
        return 1;
    }
    // Stays empty when no KEY was given, which from here on means the whole table.
    std::optional<std::string> key;
    if (!key_.empty()) {
        try {
            key = cursor.historyKeyOfText(key_);
        } catch (const Failure& f) {
            throw BadValue("KEY", key_, f.what());
        }
    }
    std::vector<HistoryRow> rows;
    try {
        if (key) {
            rows = cursor.historyOf(key);
        } else {
            // Each record's rows with what changed it outside Quen, then all in time order.
            std::vector<std::string> keys;
            // This first pass serves only to collect the distinct keys, in the order they first
            // appear.
            for (const auto& row : cursor.historyOf(std::nullopt))
                if (std::find(keys.begin(), keys.end(), row.key) == keys.end())
                    keys.push_back(row.key);
            for (const auto& k : keys) {
                auto of = cursor.historyOf(k);
                rows.insert(rows.end(), of.begin(), of.end());
            }
            // The rows arrive grouped by record. A stable sort keeps rows with equal times in the
            // order they were read, so one record's changes within the same instant do not swap.
            std::stable_sort(
                rows.begin(), rows.end(),
                [](const HistoryRow& a, const HistoryRow& b) { return a.time < b.time; });
        }
    } catch (const Failure& f) {
        std::cerr << "quen history: " << f.what() << "\n";
        return 1;
    }
    // An empty history is an answer, not a failure, hence status 0.
    if (rows.empty()) {
        std::cout << "quen history: " << table_
                  << (key ? " has no history of " + key_ : " has no history yet") << "\n";
        return 0;
    }
    // The lambda holds the desktop by reference, so words must not outlive it.
    const HistoryWords words([&](std::string_view id) { return desktop.hostText(id).title; });
    std::vector<std::vector<std::string>> table;
    table.push_back({"TIME (UTC)", "PERSON", "WHAT"});
    // KEY goes between WHAT and CHANGE, and only when records are mixed; the loop below adds its
    // cells under the same condition, or the columns would shift.
    if (!key) table.back().push_back("KEY");
    table.back().push_back("CHANGE");
    for (const auto& row : rows) {
        std::vector<std::string> line{shownHistoryTime(row.time), historyPerson(row, words),
                                      historyDone(row, words)};
        if (!key) line.push_back(describeKey(row.key));
        line.push_back(describeChange(cursor.fields(), row, words));
        table.push_back(std::move(line));
    }
    printColumns(table);
    return 0;
}

}  // namespace quen
