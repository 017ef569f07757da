// A form in design mode: no events reach it, the snapshot carries its design, a second
// designer only looks, and a design lying outside its alias is not designed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/designer/ClassPalette.h"
#include "app/designer/DesignKeyOrder.h"
#include "app/designer/FormDesigner.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "tests/support/DesignerData.h"
#include "tests/support/TestDesktop.h"

namespace quen {
namespace {

using nlohmann::json;

// The snapshot of the form titled "Example": its design entry and its objects by name.
struct Shown {
    json design;
    std::map<std::string, json> objects;
};
Shown shown(Desktop& desktop) {
    Shown out;
    const json all = desktop.snapshot().json();
    for (const json& f : all.at("forms")) {
        if (f.at("title") != "Example") continue;
        if (f.contains("design")) out.design = f.at("design");
        for (const json& o : f.at("objects"))
            if (o.contains("design") && o.at("design").contains("name"))
                out.objects[o.at("design").at("name").get<std::string>()] = o;
    }
    return out;
}

class FormDesignerTest : public ::testing::Test {
  protected:
    testing::TestDesktop t{true};
    DesignLocks locks;
    DesignSetup setup(const std::string& who) {
        return {testing::publishedKeyOrder(), testing::shippedClassPalette(), locks, who};
    }
    OpenForm& example() {
        t.play("open Example");
        return *t.desktop().findForm("Example");
    }
};

TEST_F(FormDesignerTest, NoEventReachesTheFormAndTheSnapshotCarriesItsDesign) {
    OpenForm& form = example();
    FormDesigner designer(form, t.dir(), setup("ann"));
    t.play("press Ask\nexpect nodialog");

    Shown s = shown(t.desktop());
    ASSERT_TRUE(s.objects.count("Ask"));
    const json& ask = s.objects.at("Ask");
    EXPECT_EQ(ask.at("design").at("x"), 150);
    EXPECT_EQ(ask.at("design").count("children"), 0u);
    EXPECT_EQ(ask.at("index"), 4);
    EXPECT_TRUE(ask.at("id").get<std::string>().starts_with("d"));
    EXPECT_EQ(s.design.at("readOnly"), false);
    EXPECT_EQ(s.design.at("holder"), "ann");
    EXPECT_EQ(s.design.at("grid"), 15);
    EXPECT_GE(s.design.at("palette").at("classes").size(), 20u);

    const std::string id = ask.at("id");
    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"set","id":")" + id +
                                R"(","key":"x","value":300}]})"));
    s = shown(t.desktop());
    EXPECT_EQ(s.objects.at("Ask").at("id"), id) << "an edit keeps the ids";
    EXPECT_EQ(s.objects.at("Ask").at("design").at("x"), 300);
    EXPECT_EQ(s.design.at("dirty"), true);
    EXPECT_EQ(s.design.at("undo"), 1);

    designer.handle(json::parse(R"({"op":"edit","edits":[{"do":"set","id":")" + id +
                                R"(","key":"name","value":"Show"}]})"));
    s = shown(t.desktop());
    EXPECT_EQ(s.design.at("refused").at("serial"), 1);
    EXPECT_NE(s.design.at("refused").at("message").get<std::string>().find("\"Show\""),
              std::string::npos);
    designer.handle(json::parse(R"({"op":"undo"})"));
    EXPECT_EQ(shown(t.desktop()).objects.at("Ask").at("design").at("x"), 150);
    EXPECT_EQ(shown(t.desktop()).design.at("dirty"), false);
}

TEST_F(FormDesignerTest, ASecondDesignerOnlyLooks) {
    OpenForm& form = example();
    auto first = locks.take(std::filesystem::canonical(t.dir() / "Example.json"), "ann");
    ASSERT_TRUE(first);
    {
        FormDesigner second(form, t.dir(), setup("bob"));
        EXPECT_TRUE(second.readOnly());
        Shown s = shown(t.desktop());
        EXPECT_EQ(s.design.at("holder"), "ann");
        EXPECT_EQ(s.design.at("readOnly"), true);
        const std::string text = second.editor().text();
        second.handle(json::parse(R"({"op":"edit","edits":[{"do":"grid","step":30}]})"));
        EXPECT_EQ(second.editor().text(), text);
        EXPECT_NE(shown(t.desktop())
                      .design.at("refused")
                      .at("message")
                      .get<std::string>()
                      .find("ann designs this form; you can only look"),
                  std::string::npos);
        EXPECT_THROW(second.saveIfAsked(true), Failure);
    }
    first.reset();
    EXPECT_EQ(locks.holder(std::filesystem::canonical(t.dir() / "Example.json")), "");
    FormDesigner now(form, t.dir(), setup("bob"));
    EXPECT_FALSE(now.readOnly()) << "the lock came back when its holder let go";
}

TEST_F(FormDesignerTest, ADesignOutsideItsAliasIsNotDesigned) {
    char name[] = "/tmp/quen-outside-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::filesystem::path outside = name;
    std::filesystem::copy_file(t.dir() / "Example.json", outside / "Example.json");
    std::filesystem::remove(t.dir() / "Example.json");
    std::filesystem::create_symlink(outside / "Example.json", t.dir() / "Example.json");
    OpenForm& form = example();
    try {
        FormDesigner designer(form, t.dir(), setup("ann"));
        ADD_FAILURE() << "designed";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("outside the folder of its alias"), std::string::npos)
            << f.what();
    }
    EXPECT_FALSE(form.designing());
    EXPECT_EQ(locks.holder(outside / "Example.json"), "");
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace quen
