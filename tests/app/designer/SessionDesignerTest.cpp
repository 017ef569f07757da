// Entering and leaving design mode by a form's title: a save reopens the form from the saved
// design with its methods at work again, a discard leaves the file as it was, and the lock
// goes back at leave and when the session's designer ends, or parked for its person when
// their page is gone.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/designer/AtomicFile.h"
#include "app/designer/ClassPalette.h"
#include "app/designer/DesignEdits.h"
#include "app/designer/DesignKeyOrder.h"
#include "app/designer/SessionDesigner.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "tests/support/DesignerData.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;

class SessionDesignerTest : public ::testing::Test {
  protected:
    testing::TestDesktop t{true};
    DesignLocks locks;
    // Follows links, as the lock goes by the canonical path; it throws when the file does not
    // exist.
    std::filesystem::path file() const {
        return std::filesystem::canonical(t.dir() / "Example.json");
    }
    // Messages are given as JSON text, as a page would send them. Failures pass through to the
    // test.
    void send(SessionDesigner& d, const std::string& message) { d.handle(json::parse(message)); }
    // The id of the Ask button in design mode.
    std::string askId(SessionDesigner& d) {
        // designing gives null outside design mode and is followed unchecked here, so this may be
        // called only between enter and leave.
        for (const DesignNode* n : d.designing("Example")->editor().document().nodes())
            if (n->text("name") == "Ask") return nodeId(n->id);
        // Without such an object the caller's edit would name an empty id.
        return "";
    }
};

// The change is followed all the way: edited in design mode, written to the file, and shown by the
// form that runs afterwards.
TEST_F(SessionDesignerTest, LeavingWithASaveReopensTheFormFromTheSavedDesign) {
    t.play("open Example");
    SessionDesigner designer(
        t.desktop(), {testing::publishedKeyOrder(), testing::shippedClassPalette(), locks, "ann"});
    send(designer, R"({"op":"enter","title":"Example"})");
    ASSERT_TRUE(designer.designing("Example"));
    EXPECT_TRUE(t.desktop().findForm("Example")->designing());
    EXPECT_EQ(locks.holder(file()), "ann");
    send(designer, R"({"op":"edit","title":"Example","edits":[{"do":"set","id":")" +
                       askId(designer) + R"(","key":"text","value":"Ask me"}]})");
    send(designer, R"({"op":"leave","title":"Example","save":true})");

    EXPECT_FALSE(designer.designing("Example"));
    EXPECT_EQ(locks.holder(file()), "") << "the lock goes back at leave";
    // Looked up again and not kept from before the leave, because the form has been reopened
    // since.
    OpenForm* reopened = t.desktop().findForm("Example");
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->designing());
    EXPECT_NE(readWholeFile(file()).find("\"text\": \"Ask me\""), std::string::npos);
    // The new text shows that the saved design was read. The dialog and its answer show that
    // events reach the form's methods again.
    t.play("expect value Ask \"Ask me\"\npress Ask\nanswer Yes\nexpect value answer \"Yes\"");
}

// The lock is given back in two ways here: by a leave, and by the end of a designer that never
// left. The same form then serves for messages that must be refused.
TEST_F(SessionDesignerTest, LeavingWithoutASaveLeavesTheFileAndTheLockGoesWithTheSession) {
    const std::string before = readWholeFile(t.dir() / "Example.json");
    t.play("open Example");
    {
        SessionDesigner designer(t.desktop(), {testing::publishedKeyOrder(),
                                               testing::shippedClassPalette(), locks, "ann"});
        send(designer, R"({"op":"enter","title":"Example"})");
        // Without an unsaved change the discard would have nothing to lose and the comparison
        // would prove little.
        send(designer, R"({"op":"edit","title":"Example","edits":[{"do":"grid","step":30}]})");
        send(designer, R"({"op":"leave","title":"Example","save":false})");
        EXPECT_EQ(readWholeFile(t.dir() / "Example.json"), before);
        // Entered again and deliberately not left, so that only the end of the block can give the
        // lock back.
        send(designer, R"({"op":"enter","title":"Example"})");
        EXPECT_EQ(locks.holder(file()), "ann");
    }
    EXPECT_EQ(locks.holder(file()), "") << "the lock goes back when the session's designer ends";

    SessionDesigner designer(
        t.desktop(), {testing::publishedKeyOrder(), testing::shippedClassPalette(), locks, "ann"});
    // Each case pairs a message with a part of the failure text it must bring. The last one names
    // a form that is open but that this designer has not entered.
    struct Case {
        const char* name;
        const char* message;
        const char* why;
    } refused[] = {
        {"no title", R"({"op":"enter"})", "by \"title\""},
        {"no such form", R"({"op":"enter","title":"Nowhere"})", "no open form is titled"},
        {"not in design mode", R"({"op":"undo","title":"Example"})", "is not in design mode"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            send(designer, c.message);
            // Reached only when nothing was thrown; it records a failure and lets the other cases
            // run.
            ADD_FAILURE() << "taken";
        } catch (const Failure& f) {
            EXPECT_NE(std::string(f.what()).find(c.why), std::string::npos) << f.what();
        }
    }
}

// The file changes under an unsaved edit. The save must not overwrite it, and the refused leave
// must not cost the person their design.
TEST_F(SessionDesignerTest, ALeaveWhoseSaveIsRefusedStaysInDesignMode) {
    t.play("open Example");
    SessionDesigner designer(
        t.desktop(), {testing::publishedKeyOrder(), testing::shippedClassPalette(), locks, "ann"});
    send(designer, R"({"op":"enter","title":"Example"})");
    send(designer, R"({"op":"edit","title":"Example","edits":[{"do":"grid","step":30}]})");
    // Read after entering, so the designer has already loaded the older text and the write below
    // makes the two differ.
    std::string theirs = readWholeFile(t.dir() / "Example.json");
    // 13 is the length of the text replaced: 6 for "text" with its quotes, 2 for the colon and
    // space, 5 for "Ask" with its quotes. If it is not found, replace throws.
    theirs.replace(theirs.find("\"text\": \"Ask\""), 13, "\"text\": \"Ask!\"");
    writeFileAtomically(t.dir() / "Example.json", theirs, false);  // an editor's change
    EXPECT_THROW(send(designer, R"({"op":"leave","title":"Example","save":true})"), Failure);
    ASSERT_TRUE(designer.designing("Example"));
    // The failure is also kept in the entry, where the page can show it after the exception is
    // gone.
    EXPECT_NE(designer.designing("Example")
                  ->entry()
                  .at("saveError")
                  .get<std::string>()
                  .find("changed on disk"),
              std::string::npos);
    // Reloading takes the file as it is now and gives up the grid change, so nothing is dirty and
    // the same leave goes through.
    send(designer, R"({"op":"reload","title":"Example"})");
    EXPECT_FALSE(designer.designing("Example")->editor().dirty());
    send(designer, R"({"op":"leave","title":"Example","save":true})");
    EXPECT_FALSE(designer.designing("Example"));
    t.play("expect value Ask \"Ask!\"");
}

// A designer whose page is gone gives the lock back and leaves design mode, writing
// nothing; their design waits for them, unsaved changes and undo history, and no one else.
TEST_F(SessionDesignerTest, APageGoneParksTheDesignForItsPersonAlone) {
    const std::string before = readWholeFile(file());
    t.play("open Example");
    // Held by pointer so that the test can end one person's designer and start another's on the
    // same desktop and locks.
    auto designerOf = [&](const char* person) {
        return std::make_unique<SessionDesigner>(
            t.desktop(), DesignSetup{testing::publishedKeyOrder(), testing::shippedClassPalette(),
                                     locks, person});
    };
    auto ann = designerOf("ann");
    send(*ann, R"({"op":"enter","title":"Example"})");
    send(*ann, R"({"op":"edit","title":"Example","edits":[{"do":"grid","step":30}]})");
    ann->pageGone();
    EXPECT_FALSE(ann->designing("Example"));
    EXPECT_FALSE(t.desktop().findForm("Example")->designing());
    EXPECT_EQ(locks.holder(file()), "") << "the lock is given back for others";
    EXPECT_EQ(readWholeFile(file()), before) << "nothing was written";
    // The parked design must outlive this object, since a new designer made for ann takes it up
    // below.
    ann.reset();

    auto bob = designerOf("bob");
    send(*bob, R"({"op":"enter","title":"Example"})");
    EXPECT_EQ(locks.holder(file()), "bob");
    // bob must start from the file: ann's grid change would show here as dirty.
    EXPECT_FALSE(bob->designing("Example")->editor().dirty()) << "another takes up ann's work";
    send(*bob, R"({"op":"leave","title":"Example","save":false})");
    bob.reset();

    // bob has come and gone by now, and his visit must neither use up nor replace what waits for
    // ann.
    ann = designerOf("ann");
    send(*ann, R"({"op":"enter","title":"Example"})");
    const FormDesigner* back = ann->designing("Example");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entry().at("grid"), 30);
    // The undo count comes back with the design, and the undo below proves that the step itself
    // works: the grid goes from 30 to 15.
    EXPECT_EQ(back->entry().at("undo"), 1);
    EXPECT_TRUE(back->entry().at("dirty").get<bool>());
    send(*ann, R"({"op":"undo","title":"Example"})");
    EXPECT_EQ(ann->designing("Example")->entry().at("grid"), 15);
    send(*ann, R"({"op":"leave","title":"Example","save":false})");
    // Parking, taking up again and leaving without a save have together written nothing to the
    // file.
    EXPECT_EQ(readWholeFile(file()), before);
}

}  // namespace
}  // namespace quen
