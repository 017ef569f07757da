// A post or a delete over a record that a writer outside Quen changed since the edit began
// (no lock keeps such a writer out) is merged with the person field by field, on both stores:
// a field only one side changed takes that side's value, a field both changed is asked, and
// posting the merge checks again against the record as it then stands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include "host/core/Constants.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/TCursor.h"
#include "tests/support/DesktopOnStore.h"
#include "tests/support/TableStores.h"
#include "tests/support/Tables.h"

namespace quen {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::writeTable;

// Name is the key, so Apple comes first in key order and is the record the tests edit. Its
// starting values, 150 and red, are what every merge here calls "began".
constexpr const char* kFruit = R"({
  "columns": [{"name": "Name", "type": "A10"}, {"name": "Weight", "type": "S"},
              {"name": "Colour", "type": "A10"}],
  "key": ["Name"],
  "rows": [["Apple", 150, "red"], ["Banana", 120, "yellow"], ["Plum", 40, "purple"]]})";

// Each field has the name of its column, so one name serves to find the object in the frame and to
// address the field in a merge.
constexpr const char* kForm = R"({"title": "Fruit", "page": {"w": 8000, "h": 4000, "children": [
  {"type": "tableFrame", "name": "frame", "table": ":Data:Fruit", "x": 100, "y": 100, "w": 5400, "h": 1036,
   "children": [
    {"type": "record", "name": "TheRecord", "x": 0, "y": 0, "w": 5400, "h": 180, "children": [
      {"type": "field", "name": "Name", "field": "Name", "x": 100, "y": 0, "w": 1000, "h": 165},
      {"type": "field", "name": "Weight", "field": "Weight", "x": 1200, "y": 0, "w": 800, "h": 165},
      {"type": "field", "name": "Colour", "field": "Colour", "x": 2100, "y": 0, "w": 1500, "h": 165}]}]}]}})";

// The person's answers, and what happens meanwhile, in order: "keep F", "take F", "edit F
// TEXT", "post", "cancel" answer the open merge; "expect F SIDE VALUE" checks a field of it
// ("-" for a blank value); "key NAME" presses a key; "elsewhere SET" writes the first record
// from outside Quen.
class Answers : public InputSource {
  public:
    // The steps are copied into a queue of their own, while the desktop is held by reference and
    // must outlive this object.
    Answers(Desktop& desktop, std::function<void(const std::string&)> elsewhere,
            const std::vector<std::string>& steps)
        : desktop_(desktop), elsewhere_(std::move(elsewhere)), steps_(steps.begin(), steps.end()) {}

    // Runs when the desktop asks for its next input. Steps that only write or check are carried
    // out inside the loop, and the call returns at the first step that is an input. An "expect"
    // therefore sees the dialog as the input before it left it.
    std::optional<Input> next(Desktop&, std::string_view, std::int64_t) override {
        while (!steps_.empty()) {
            std::string step = steps_.front();
            steps_.pop_front();
            // The first two words are split off and the rest of the line is the value: "edit
            // Weight 153" gives edit, Weight and 153, while "post" leaves field and value empty.
            std::istringstream words(step);
            std::string verb, field, rest;
            words >> verb >> field;
            std::getline(words >> std::ws, rest);
            if (verb == "key") return Input{InputKind::Key, {}, field, 0};
            if (verb == "elsewhere") {
                // Everything after the first space is passed on untouched, since a SET text holds
                // quotes, commas and spaces that the word split would break up.
                elsewhere_(step.substr(step.find(' ') + 1));
            } else if (verb == "expect") {
                const auto& d = desktop_.openDialog();
                if (!d || !d->merge) {
                    ADD_FAILURE() << "no merge dialog is open at " << step;
                    // The step counts as used up and the loop goes on, so a missing dialog is
                    // reported as a failure and not followed through an empty pointer.
                    continue;
                }
                for (const auto& f : d->merge->fields())
                    if (f.name == field) {
                        // Side and value are joined in the same form as the step's text, with "-"
                        // for a blank value, so a field that is still asked reads "asked -".
                        std::string value = f.result.asString();
                        EXPECT_EQ(std::string(mergeSideName(f.side)) + " " +
                                      (value.empty() ? "-" : value),
                                  rest)
                            << step;
                    }
            } else {
                // Any other verb becomes a merge input: the verb travels in the place where a key
                // input has its key's name, and the field and value are set beside it.
                Input in{InputKind::Merge, {}, verb, 0};
                in.field = field;
                in.value = rest;
                return in;
            }
        }
        // With the steps used up there is no further input to give.
        return std::nullopt;
    }
    bool done() const { return steps_.empty(); }

  private:
    Desktop& desktop_;
    std::function<void(const std::string&)> elsewhere_;
    std::deque<std::string> steps_;
};

// Runs each test once per store. The form, the frame and the error list belong to the latest
// SetUp, which several tests call again for each of their cases.
class Merge : public testing::DesktopOnStore {
  public:
    // Must bear being called again in one test: it writes the table afresh, empties the errors,
    // adds the module only if it is not there yet, and opens the form anew. If the store cannot be
    // used it stops before touching the form, which is why the loops check tables.available()
    // after calling it.
    void SetUp() override {
        if (!useStore("Data")) return;
        writeTable(tables.where(), "Fruit", kFruit);
        // The host's own words, as shipped.
        std::ifstream messages(std::string(QUEN_SOURCE_DIR) + "/data/tables/Message.json");
        // The dialog's wording is looked up in this table, and one test compares the text word for
        // word.
        writeTable(t.dir(), "Message", std::string(std::istreambuf_iterator<char>(messages), {}));
        t.writeDesign("Fruit", kForm);
        errors.clear();
        if (!desktop().findModule("Fruit"))
            desktop().addModule({"Fruit", false, [this](OpenForm& form) {
                                     // Collects the code of each error event the frame gets, so
                                     // that a test can tell a merge that ended quietly from a post
                                     // that was refused.
                                     form.root().find("frame")->bind("error", [this](Call& call) {
                                         errors.push_back(call.event(0).errorCode());
                                         return Value();
                                     });
                                 }});
        form = &desktop().openForm("Fruit");
        frame = dynamic_cast<TableFrame*>(form->root().find("frame"));
        // Puts the focus in the frame's record, so that the edit and delete keys have a record to
        // act on.
        desktop().moveTo(*frame->find("Weight"));
    }
    Desktop& desktop() { return t.desktop(); }
    void key(const char* k) { desktop().handle({InputKind::Key, {}, k, 0}); }
    // Starts editing the first record and types into its fields, as a person does.
    void type(const std::vector<std::pair<const char*, const char*>>& typed) {
        // F9 opens the edit here; pressed again later, it posts. The edit is left open, so an
        // outside write made after this call falls between its beginning and its post.
        key("F9");
        for (const auto& [field, text] : typed) {
            desktop().moveTo(*frame->find(field));  // arriving selects the text: typing replaces it
            desktop().handle({InputKind::Type, {}, text, 0});
        }
    }
    void elsewhere(const std::string& set) {
        // The record is always found by the name Apple. A step that sets Name to something else
        // therefore leaves no record under the key being edited.
        tables.runElsewhere("Fruit", "UPDATE {T} SET " + set + " WHERE \"Name\" = 'Apple'");
    }
    // Plays the input with the answers as the desktop's input.
    void answering(const std::vector<std::string>& steps, const std::function<void()>& input) {
        // The answers live on this stack frame, so the desktop's input is set back to null before
        // the function returns. Handling the key in input() is what makes the desktop ask for the
        // answers.
        Answers answers(
            desktop(), [this](const std::string& set) { elsewhere(set); }, steps);
        desktop().setInput(&answers);
        input();
        desktop().setInput(nullptr);
        // Catches a merge that closed too early or never opened, in which case steps are left
        // over; the next check catches one that is still open.
        EXPECT_TRUE(answers.done()) << "the merge was not asked for every answer";
        EXPECT_FALSE(desktop().openDialog());
    }
    // Every record, "Name Weight Colour", in key order.
    std::string records() {
        // Reads through a new cursor and not through the frame, so the result is what the table
        // holds, whatever the form shows.
        TCursor c;
        c.open(desktop(), ":Data:Fruit");
        std::string out;
        c.scan([&] {
            // Each record ends in "; ", so a search for "Apple 151 green; " cannot match a record
            // whose colour merely begins with green.
            out += c.field("Name").asString() + " " + c.field("Weight").asString() + " " +
                   c.field("Colour").asString() + "; ";
        });
        return out;
    }
    // The merge lines of the transcript, one a line.
    std::string asked() {
        std::string out;
        for (const auto& line : desktop().transcript().lines())
            if (line.starts_with("merge field")) out += line + "\n";
        return out;
    }

    OpenForm* form = nullptr;
    TableFrame* frame = nullptr;
    std::vector<int> errors;
};

// One post: what is typed, what is written outside before the post, the steps that answer the
// merge, and the record that must result.
struct PostCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> typed;
    const char* outside;  // what the other writer sets before the post
    std::vector<std::string> answers;
    const char* record;  // the first record afterwards
};

TEST_P(Merge, APostOverAChangedRecordIsMergedFieldByField) {
    // Every case starts from Apple 150 red. With 151 typed and 155 stored, both sides differ from
    // 150, so the field is asked; Enter does not post until it is settled. "heavy" is no number,
    // so that edit leaves the field asked. In the second-change case Weight is mine at first, as
    // the store still holds 150; once 170 is written both sides have changed it, and posting asks
    // about it, while Colour goes from green to blue without a question because the typed side
    // never touched it.
    const PostCase cases[] = {
        {"only the other side changed the colour: it is taken, with the weight typed",
         {{"Weight", "151"}},
         "\"Colour\" = 'green'",
         {"expect Colour stored green", "expect Weight mine 151", "expect Name same Apple", "post"},
         "Apple 151 green"},
        {"only this side changed the colour: it is kept, with the weight stored",
         {{"Colour", "pink"}},
         "\"Weight\" = 155",
         {"expect Colour mine pink", "expect Weight stored 155", "post"},
         "Apple 155 pink"},
        {"both changed the weight, and the person keeps theirs",
         {{"Weight", "151"}, {"Colour", "pink"}},
         "\"Weight\" = 155",
         {"expect Weight asked -", "key Enter", "expect Weight asked -", "keep Weight",
          "expect Weight mine 151", "key Enter"},
         "Apple 151 pink"},
        {"both changed the weight, and the person takes the stored one",
         {{"Weight", "151"}, {"Colour", "pink"}},
         "\"Weight\" = 155",
         {"take Weight", "post"},
         "Apple 155 pink"},
        {"both changed the weight, and the person edits it there",
         {{"Weight", "151"}},
         "\"Weight\" = 155, \"Colour\" = 'green'",
         {"edit Weight heavy", "expect Weight asked -", "post", "edit Weight 153",
          "expect Weight edited 153", "post"},
         "Apple 153 green"},
        {"both changed the weight to the same value: nothing is asked",
         {{"Weight", "155"}},
         "\"Weight\" = 155, \"Colour\" = 'green'",
         {"expect Weight same 155", "post"},
         "Apple 155 green"},
        {"a second change while the merge is open asks again, from the merge",
         {{"Weight", "151"}},
         "\"Colour\" = 'green'",
         {"elsewhere \"Weight\" = 170, \"Colour\" = 'blue'", "post", "expect Weight asked -",
          "expect Colour stored blue", "keep Weight", "post"},
         "Apple 151 blue"},
        {"a second change of a field the merge took is taken without a question",
         {{"Weight", "151"}},
         "\"Colour\" = 'green'",
         {"elsewhere \"Colour\" = 'blue'", "post", "expect Colour stored blue",
          "expect Weight mine 151", "post"},
         "Apple 151 blue"},
        {"a cancelled merge keeps the record as it is stored",
         {{"Weight", "151"}},
         "\"Colour\" = 'green'",
         {"cancel"},
         "Apple 150 green"},
        {"Escape cancels the merge",
         {{"Weight", "151"}},
         "\"Colour\" = 'green'",
         {"key Escape"},
         "Apple 150 green"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh table and form, so that a record merged in one case does not
        // become the starting point of the next.
        SetUp();
        if (!tables.available()) return;
        // The order matters: the edit begins first, then the other writer changes the record, then
        // F9 posts. Written before the edit began, the change would simply be part of the record
        // being edited.
        type(c.typed);
        elsewhere(c.outside);
        answering(c.answers, [&] { key("F9"); });
        EXPECT_THAT(records(), HasSubstr(std::string(c.record) + "; ")) << asked();
        // Neither a finished merge nor a cancelled one may reach the frame as an error event.
        EXPECT_THAT(errors, IsEmpty());
        // The form is closed before the next SetUp writes the table again and opens a new one.
        desktop().closeForm(*form);
    }
}

TEST_P(Merge, TheDialogSaysPerFieldWhatEachSideHolds) {
    type({{"Weight", "151"}});
    elsewhere("\"Weight\" = 155");
    // Taking the stored weight is the answer needed before "post" can go through, since 151 and
    // 155 both differ from 150.
    answering({"take Weight", "post"}, [&] { key("F9"); });
    auto& lines = desktop().transcript().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "dialog merge \"Merge your changes\" \"Another user changed this record "
                        "since you began editing it. A field only one of you changed takes that "
                        "value. Where you both changed a field, keep yours, take the stored one "
                        "or edit it; then post.\""),
              lines.end());
    // Comparing the whole text also shows that Name and Colour, equal on both sides, get no line.
    // The line keeps the state the field had when the merge opened, although it was answered
    // afterwards.
    EXPECT_EQ(asked(), "merge field Weight began \"150\" mine \"151\" stored \"155\" asked\n");
    EXPECT_EQ(frame->find("Weight")->text(), "155") << "the frame shows the merged record";
}

// A merge posted while the record is refused again, by a writer that deleted it, says so.
TEST_P(Merge, AMergeOverADeletedRecordSaysItWasDeleted) {
    // The change of colour opens the merge. While it is open the record is renamed, so the post
    // that follows finds nothing under the key Apple and ends in an error, not in another
    // question.
    type({{"Weight", "151"}});
    elsewhere("\"Colour\" = 'green'");
    answering({"elsewhere \"Name\" = 'Apricot'", "post"}, [&] { key("F9"); });
    EXPECT_THAT(errors, ::testing::Contains(peRecordChanged));
}

struct DeleteCase {
    const char* name;
    std::vector<std::string> answers;
    // The whole table is compared here, not one record, because a delete must leave the other
    // records as they were.
    const char* records;
};

TEST_P(Merge, ADeleteOverAChangedRecordAsksWhetherToDeleteItAsItNowStands) {
    // "post" confirms the delete and "cancel" keeps the record with the other writer's green. In
    // the last case the weight changes while the question is open, so the first post asks again
    // about the newer record and the second one deletes it.
    const DeleteCase cases[] = {
        {"the person deletes it as it now stands", {"post"}, "Banana 120 yellow; Plum 40 purple; "},
        {"the person keeps it", {"cancel"}, "Apple 150 green; Banana 120 yellow; Plum 40 purple; "},
        {"changed again meanwhile: asked again",
         {"elsewhere \"Weight\" = 7", "post", "post"},
         "Banana 120 yellow; Plum 40 purple; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!tables.available()) return;
        // Begins an edit without typing anything, so that the delete has an earlier state of the
        // record to compare with.
        key("F9");
        elsewhere("\"Colour\" = 'green'");
        answering(c.answers, [&] { key("CtrlDelete"); });
        EXPECT_EQ(records(), c.records);
        // A delete has no typed values, so the line names the beginning and the stored value and
        // has no "mine" part.
        EXPECT_THAT(asked(), HasSubstr("merge field Colour began \"red\" stored \"green\""));
        EXPECT_THAT(errors, IsEmpty());
        desktop().closeForm(*form);
    }
}

// A record nobody else changed is posted and deleted without a question.
TEST_P(Merge, AnUnchangedRecordAsksNothing) {
    type({{"Weight", "151"}});
    key("F9");
    EXPECT_EQ(records(), "Apple 151 red; Banana 120 yellow; Plum 40 purple; ");
    // The first record is edited again after its post, so the delete starts from 151 as the stored
    // weight and finds nothing changed.
    key("F9");
    key("CtrlDelete");
    EXPECT_EQ(records(), "Banana 120 yellow; Plum 40 purple; ");
    EXPECT_EQ(asked(), "");
    EXPECT_THAT(errors, IsEmpty());
}

// Scripts answer the dialog by field, and a wrong answer names what is wrong.
TEST_P(Merge, AScriptAnswersTheMerge) {
    type({{"Weight", "151"}});
    elsewhere("\"Weight\" = 155, \"Colour\" = 'green'");
    // Keeping a field after editing it drops the edit and brings back the typed 151. The field's
    // name is matched without regard to case: "weight" is written to the transcript as Weight.
    // "merge post" appears there as "answer post".
    t.play(
        "key F9\nexpect merge Weight asked \"\"\nexpect merge Colour stored \"green\"\n"
        "merge edit Weight 152\nexpect merge Weight edited \"152\"\nmerge keep weight\n"
        "expect merge Weight mine \"151\"\nmerge post\nexpect nodialog\n");
    EXPECT_THAT(records(), HasSubstr("Apple 151 green; "));
    EXPECT_THAT(t.transcript(), HasSubstr("merge edit Weight \"152\"\nmerge keep Weight\n"
                                          "answer post\n"));

    // The first script leaves out F9, so the edit is open but no merge is. The others open the
    // merge with Weight still asked and then give one wrong line each; the expected text is a part
    // of the message.
    const struct {
        const char* script;
        const char* error;
    } wrong[] = {
        {"merge keep Weight", "no merge dialog is open to \"keep\""},
        {"key F9\nmerge post", "the merge cannot be posted yet: both sides changed Weight"},
        {"key F9\nmerge keep Size", "the merged record has no field \"Size\""},
        {"key F9\nmerge edit Weight", "usage: merge keep|take FIELD"},
        {"key F9\nmerge guess Weight", "usage: merge keep|take FIELD"},
        {"key F9\nanswer OK", "a merge dialog is answered with merge keep, take or edit"},
        {"key F9\nexpect merge Weight mine \"151\"",
         "expected the merge of Weight mine \"151\", found asked \"\""},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.script);
        SetUp();
        type({{"Weight", "151"}});
        elsewhere("\"Weight\" = 155");
        // playFailing hands back the message of the script's failure, so the check covers what the
        // person writing a script would read.
        EXPECT_THAT(t.playFailing(w.script), HasSubstr(w.error));
        desktop().closeForm(*form);
    }
}

// Parameterized tests run through this line alone; it repeats each of them for every entry of
// kStores and names the runs after the store.
INSTANTIATE_TEST_SUITE_P(Stores, Merge, testing::kStores, testing::storeName);

}  // namespace
}  // namespace quen
