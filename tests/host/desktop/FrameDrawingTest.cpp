// Drawing a table frame reads nothing: pointer moves over a form with a frame on a large
// table run no SQL and publish nothing, and what another process writes to the shown rows
// shows at the next input that could change the screen. Neither the frame's keys nor its
// snapshots ever count the table's records: they move and draw by key alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/sqlite/Sqlite.h"
#include "tests/support/Tables.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using ::testing::ElementsAre;
using testing::TestDesktop;
using testing::writeTable;

constexpr int kRows = 100000;

// Five rows fit the frame: 200 of header, then 5 × 200.
constexpr const char* kLedger = R"({"title": "Ledger", "page": {"w": 8000, "h": 5000, "children": [
  {"type": "button", "name": "go", "text": "Go", "x": 6000, "y": 100, "w": 1000, "h": 400},
  {"type": "field", "name": "note", "x": 6000, "y": 800, "w": 1500, "h": 300, "value": "idle"},
  {"type": "tableFrame", "name": "frame", "table": "Ledger", "x": 100, "y": 100, "w": 5000, "h": 1200,
   "children": [
    {"type": "header", "x": 0, "y": 0, "w": 5000, "h": 200},
    {"type": "record", "x": 0, "y": 200, "w": 5000, "h": 200, "children": [
      {"type": "field", "name": "id", "field": "Id", "x": 0, "y": 0, "w": 1000, "h": 200},
      {"type": "field", "name": "label", "field": "Label", "x": 1000, "y": 0, "w": 2500, "h": 200},
      {"type": "field", "name": "paid", "field": "Paid", "display": "checkbox",
       "x": 3600, "y": 0, "w": 1000, "h": 200}]}]}]}})";

// A form with a frame on a table of kRows records, publishing into a list.
class Ledger {
  public:
    Ledger() {
        writeTable(t.dir(), "Ledger", R"({
          "columns": [{"name": "Id", "type": "I"}, {"name": "Label", "type": "A20"},
                      {"name": "Paid", "type": "A1"}],
          "key": ["Id"], "rows": [[1, "entry 1", "Y"]]})");
        otherProcess(
            "INSERT INTO data (Id, Label, Paid) WITH RECURSIVE n(i) AS (SELECT 2 UNION "
            "ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kRows) +
            ") SELECT i, 'entry ' || i, CASE i % 2 WHEN 1 THEN 'Y' ELSE 'N' END "
            "FROM n");
        t.writeDesign("Ledger", kLedger);
        form = &t.desktop().openForm("Ledger");
        frame = dynamic_cast<TableFrame*>(form->root().find("frame"));
        t.desktop().setSnapshotSink(
            [this](const Published& p) { published.push_back(p.whole.json()); });
        t.desktop().publish();
    }
    // Runs SQL as another process would: through SQLite's own connection, which this
    // process's counters never see.
    void otherProcess(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((t.dir() / "Ledger.db").c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    Object& object(const std::string& name) { return *form->root().find(name); }
    // One input as the loop takes it: handled, then published if anything visible changed.
    void input(Input in) {
        t.desktop().handle(in);
        t.desktop().publish();
    }
    // Sweeps the pointer back and forth across the whole form, over the frame's rows, the
    // button and the field, and off the form.
    void sweep(int moves) {
        Point o = form->root().screenOrigin();
        for (int i = 0; i < moves; ++i) {
            int x = o.x - 200 + (i * 137) % 8400;
            int y = o.y - 200 + (i * 311) % 5400;
            input({InputKind::Move, Point{x, y}, "", 0});
        }
    }
    // What the last published snapshot shows of a field: "row:text" (with the tick of a check
    // box) per visible row.
    std::vector<std::string> shown(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& f : published.back()["forms"])
            for (const auto& o : f["objects"])
                if (o["name"] == name && o.contains("row"))
                    out.push_back(std::to_string(o["row"].get<int>()) + ":" +
                                  o["text"].get<std::string>() +
                                  (o.contains("checked") ? o["checked"] ? "+" : "-" : ""));
        return out;
    }
    TestDesktop t;
    OpenForm* form = nullptr;
    TableFrame* frame = nullptr;
    std::vector<nlohmann::json> published;
};

TEST(FrameDrawing, PointerMovesRunNoSqlAndPublishNothing) {
    Ledger l;
    ASSERT_NE(l.frame, nullptr);
    ASSERT_EQ(l.frame->recordCount(), static_cast<std::size_t>(kRows));
    ASSERT_THAT(l.shown("label"),
                ElementsAre("0:entry 1", "1:entry 2", "2:entry 3", "3:entry 4", "4:entry 5"));
    l.t.desktop().moveTo(l.object("id"));
    for (const char* key : {"PageDown", "PageDown", "Down"})  // away from the first rows
        l.input({InputKind::Key, Point{}, key, 0});
    ASSERT_THAT(l.shown("id"), ElementsAre("0:8", "1:9", "2:10", "3:11", "4:12"));
    ASSERT_THAT(l.shown("paid"), ElementsAre("0:N-", "1:Y+", "2:N-", "3:Y+", "4:N-"));
    std::size_t snapshots = l.published.size();
    std::uint64_t statements = sql::statementCount();
    l.sweep(1000);
    EXPECT_EQ(sql::statementCount(), statements);
    EXPECT_EQ(l.published.size(), snapshots);
    EXPECT_THAT(l.shown("id"), ElementsAre("0:8", "1:9", "2:10", "3:11", "4:12"));
}

TEST(FrameDrawing, AnotherProcesssWriteShowsAtTheNextInputThatCouldChangeTheScreen) {
    struct Case {
        const char* name;
        std::string sql;
        // The input after which the write shows: its kind, point, text and wheel rows.
        InputKind kind;
        std::optional<Point> at;
        const char* text;
        int rows;
        std::vector<std::string> labels;
        std::string current;  // the bound field's value on the current record
    } cases[] = {
        {"a shown row changes, seen at a key",
         "UPDATE data SET Label = 'changed' WHERE Id = 3",
         InputKind::Key,
         std::nullopt,
         "F1",
         0,
         {"0:entry 1", "1:entry 2", "2:changed", "3:entry 4", "4:entry 5"},
         "entry 1"},
        {"the current record changes, seen at a wheel turn",
         "UPDATE data SET Label = 'first' WHERE Id = 1",
         InputKind::Wheel,
         std::nullopt,
         "",
         1,
         {"0:first", "1:entry 2", "2:entry 3", "3:entry 4", "4:entry 5"},
         "first"},
        {"a shown row goes, seen at a press",
         "DELETE FROM data WHERE Id = 2",
         InputKind::LeftDown,
         std::nullopt,
         "",
         0,
         {"0:entry 1", "1:entry 3", "2:entry 4", "3:entry 5", "4:entry 6"},
         "entry 1"},
        {"a shown row moves before the current one, which keeps its row, seen when the page "
         "connects",
         "UPDATE data SET Id = 0 WHERE Id = 3",
         InputKind::Resize,
         Point{12000, 9000},
         "",
         0,
         {"0:entry 1", "1:entry 2", "2:entry 4", "3:entry 5", "4:entry 6"},
         "entry 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger l;
        std::vector<std::string> before = l.shown("label");
        std::size_t snapshots = l.published.size();
        l.otherProcess(c.sql);
        l.sweep(50);  // moves show what was read, and ask the file nothing
        EXPECT_EQ(l.shown("label"), before);
        EXPECT_EQ(l.published.size(), snapshots);
        Point note = l.object("note").screenOrigin();
        l.input({InputKind::Move, Point{note.x + 100, note.y + 100}, "", 0});
        l.t.desktop().moveTo(l.object("note"));
        l.input({c.kind, c.at, c.text, 0, c.rows});
        EXPECT_EQ(l.shown("label"), c.labels);
        EXPECT_EQ(l.object("label").text(), c.current);
    }
}

TEST(FrameDrawing, CtrlHomeAndCtrlEndGoToTheOrdersEndsAndNoKeyOrSnapshotCounts) {
    Ledger l;
    ASSERT_NE(l.frame, nullptr);
    l.t.desktop().moveTo(l.object("label"));
    const std::uint64_t asked = l.frame->cursor().countsAsked();
    auto key = [&](const char* name) { l.input({InputKind::Key, Point{}, name, 0}); };
    struct Step {
        const char* key;
        std::vector<std::string> ids;  // the rows shown after it
    } steps[] = {
        {"CtrlEnd", {"0:99996", "1:99997", "2:99998", "3:99999", "4:100000"}},
        {"Up", {"0:99996", "1:99997", "2:99998", "3:99999", "4:100000"}},
        {"CtrlEnd", {"0:99996", "1:99997", "2:99998", "3:99999", "4:100000"}},
        {"PageUp", {"0:99995", "1:99996", "2:99997", "3:99998", "4:99999"}},
        {"CtrlHome", {"0:1", "1:2", "2:3", "3:4", "4:5"}},
        {"Down", {"0:1", "1:2", "2:3", "3:4", "4:5"}},
        {"PageDown", {"0:3", "1:4", "2:5", "3:6", "4:7"}},
        {"CtrlEnd", {"0:99996", "1:99997", "2:99998", "3:99999", "4:100000"}},
        {"CtrlHome", {"0:1", "1:2", "2:3", "3:4", "4:5"}},
    };
    std::vector<std::string> current;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        key(step.key);
        EXPECT_EQ(l.shown("id"), step.ids);
        current.push_back(l.object("id").text());
    }
    EXPECT_THAT(current,
                ElementsAre("100000", "99999", "100000", "99995", "1", "2", "7", "100000", "1"));
    // Typed at the last record, posted by the move away from it, as Down posts.
    key("CtrlEnd");
    key("F9");
    key("CtrlA");
    l.t.desktop().handle({InputKind::Type, Point{}, "last one", 0});
    key("CtrlHome");
    key("F9");
    key("CtrlEnd");
    EXPECT_EQ(l.object("label").text(), "last one");
    // Tab, the wheel, a press on a row, Ctrl+Tab and whole snapshots count nothing either.
    const Point frame = l.frame->screenOrigin();
    key("Tab");
    l.input({InputKind::Wheel, Point{frame.x + 100, frame.y + 300}, "", 0, -3});
    l.input({InputKind::LeftDown, Point{frame.x + 1500, frame.y + 500}, "", 0});
    l.input({InputKind::LeftUp, std::nullopt, "", 0});
    key("ShiftTab");
    key("CtrlTab");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.t.desktop().snapshot().text().empty());
    EXPECT_EQ(l.frame->cursor().countsAsked(), asked);
}

}  // namespace
}  // namespace quen
