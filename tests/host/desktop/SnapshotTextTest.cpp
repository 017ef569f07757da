// Snapshots are written as JSON text straight from what objects describe: the text must be
// JSON the page can read, with every text as it was, bytes that are not UTF-8 replaced, and
// no member named twice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/desktop/JsonSnapshotWriter.h"
#include "host/desktop/JsonText.h"
#include "host/desktop/Snapshot.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;

TEST(SnapshotText, TextsAreWrittenAsJsonWithBrokenBytesReplaced) {
    // Each as the JSON library writes it, which replaces each broken sequence the same way.
    const std::vector<std::string> cases = {
        "",
        "plain",
        "quote \" and backslash \\ and slash /",
        "controls \b\f\n\r\t \x01 \x1f end",
        std::string("a NUL \0 inside", 14),
        "accents \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "a lone continuation \x80 byte",
        "a lead with no follower \xC3",
        "cut short \xE2\x82",
        "cut short at the very end \xF0\x9F\x98",
        "an overlong \xC0\xAF slash",
        "an overlong three \xE0\x80\xAF",
        "a surrogate \xED\xA0\x80 half",
        "beyond the last code point \xF4\x90\x80\x80",
        "bytes never used \xFE\xFF",
        "a broken sequence then a good one \xE2\x82\xC3\xA9",
    };
    for (const std::string& text : cases) {
        // The label is escaped to plain ASCII, so a failing case with control or broken bytes can
        // still be read. Without the replace handler, dump would throw on the broken ones.
        SCOPED_TRACE(json(text).dump(-1, ' ', true, json::error_handler_t::replace));
        std::string out;
        appendJsonString(out, text);
        EXPECT_EQ(out, json(text).dump(-1, ' ', false, json::error_handler_t::replace));
    }
}

TEST(SnapshotText, TheWriterNestsRecordsAndKnowsEachObjectsId) {
    // The writer fills this vector: one entry per object, in the order written, with the id beside
    // the object's JSON.
    std::vector<SnapshotObject> objects;
    JsonSnapshotWriter out(objects);
    out.beginObject();
    out.text("id", "f1/a");
    out.integer("x", -12);
    out.beginRecord("font");
    out.text("name", "Sans");
    out.flag("bold", true);
    out.beginRecord("colour");
    out.none("back");
    out.endRecord();
    out.endRecord();
    const std::vector<std::string> items{"one", "t\"wo"};
    out.texts("items", items);
    out.integers("rgb", {1, 2, 3});
    out.endObject();
    out.beginObject();
    // An empty record goes first and the id after it, so the id must be found wherever it stands,
    // and a comma must follow the closed record.
    out.beginRecord("empty");
    out.endRecord();
    out.text("id", "f1/b");
    out.endObject();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].id, "f1/a");
    // Compared as parsed values, so member order and spacing do not count here. The second object
    // is compared as exact text, which pins both.
    EXPECT_EQ(json::parse(objects[0].json),
              json::parse(R"({"id":"f1/a","x":-12,"font":{"name":"Sans","bold":true,
                  "colour":{"back":null}},"items":["one","t\"wo"],"rgb":[1,2,3]})"));
    EXPECT_EQ(objects[1].id, "f1/b");
    EXPECT_EQ(objects[1].json, R"({"empty":{},"id":"f1/b"})");
}

// Reads a JSON text and notes every record that names a member twice.
struct MembersOnce : json::json_sax_t {
    // A stack with one set of names per record still open, the innermost last. Arrays push
    // nothing, as members are named in records alone.
    std::vector<std::set<std::string>> open;
    // Also takes parse errors, so a single check for emptiness covers both broken text and
    // repeated names.
    std::vector<std::string> twice;
    // Values have nothing to note; returning true tells the parser to go on.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        open.emplace_back();
        return true;
    }
    bool key(string_t& k) override {
        // The insert reports false for a name already in the set. In {"a":{"a":1},"a":2} the inner
        // name has its own set, so just the second outer one is noted.
        if (!open.back().insert(k).second) twice.push_back(k);
        return true;
    }
    bool end_object() override {
        open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string&,
                     const nlohmann::detail::exception& e) override {
        twice.push_back("not JSON at " + std::to_string(at) + ": " + e.what());
        return false;
    }
};

TEST(SnapshotText, TheDemonstrationIsJsonThatNamesEachMemberOnce) {
    testing::TestDesktop t(true);
    t.desktop().openForm("Pravel");
    const std::string text = t.desktop().snapshot().text();
    MembersOnce reader;
    // Read as a stream of events, since parsing into a json value would keep one of two equal
    // names and hide the repeat.
    json::sax_parse(text, &reader);
    EXPECT_TRUE(reader.twice.empty()) << ::testing::PrintToString(reader.twice);
    // Keeps the check above from passing on a snapshot with next to nothing in it.
    EXPECT_GT(t.desktop().snapshot().json()["forms"][0]["objects"].size(), 20u);
}

// Object ids count the objects a desktop showed, so they tell nothing of where objects lie
// in memory: the same form opened on two desktops gives its objects the same ids, each one
// told apart from the others.
TEST(SnapshotText, ObjectIdsComeFromTheDesktopsOwnCount) {
    auto idsOf = [](testing::TestDesktop& t) {
        t.desktop().openForm("Pravel");
        std::vector<std::string> ids;
        const json whole = t.desktop().snapshot().json();
        for (const auto& form : whole["forms"])
            for (const auto& o : form["objects"]) ids.push_back(o["id"].get<std::string>());
        return ids;
    };
    testing::TestDesktop one(true), two(true);
    const std::vector<std::string> ids = idsOf(one);
    ASSERT_GT(ids.size(), 20u);
    EXPECT_EQ(idsOf(two), ids);
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    // Far fewer than a heap address: a few hundred objects, numbered from 1.
    for (const std::string& id : ids) {
        ASSERT_EQ(id.front(), 'o') << id;
        EXPECT_LT(std::stoull(id.substr(1)), 100'000u) << id;
        EXPECT_GT(std::stoull(id.substr(1)), 0u) << id;
    }
}

}  // namespace
}  // namespace quen
