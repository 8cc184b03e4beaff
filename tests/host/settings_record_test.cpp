// Settings records: declared by name in a scene file and shared by the fields that name them, or embedded
// in a component; checked like every other part of a scene file.

#include "host_fixture.h"

#include "host/data/scene_loader.h"
#include "host/meta/settings_record.h"
#include "host/meta/settings_table.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace host::testing {
namespace {

// A record with a float, an int and a vector field. The initial values matter: a field missing
// from the JSON keeps them, so A's embedded record, given only corners and tint, still has width
// 1. Scene files must use the names passed to r.field; the misspelt "widht" is refused as unknown.
class Look : public SettingsRecord {
  public:
    float width = 1;
    int corners = 0;
    Vector3 tint;
    static void describe(RecordBuilder& r) {
        r.field<&Look::width>("width");
        r.field<&Look::corners>("corners");
        r.field<&Look::tint>("tint");
    }
};
// Lets "type": "Look" stand in a scene's "settings" list. Registration as a component is not
// enough for that: the UnknownType case below declares a record of type Styled and is refused.
HOST_SETTINGS(Look)

class Other : public SettingsRecord {
  public:
    bool on = false;
    static void describe(RecordBuilder& r) { r.field<&Other::on>("on"); }
};
// A second record type, so that RecordOfAnotherClass can declare a record whose name matches the
// reference but whose class does not.
HOST_SETTINGS(Other)

class Styled : public Component {
  public:
    // Points at a declared record, or at nothing when the scene gives null or leaves the field
    // out.
    SettingsRef<Look> shared;
    // Held by value, so each Styled has its own numbers, whether they were written field by field
    // or copied from a declared record.
    Look own;
    bool used = false;
    // Follows shared without testing it first. With an empty reference the handler ends at that
    // point, so used keeps its old value.
    void Use() { used = shared->corners > 0; }
    static void describe(ClassBuilder& c) {
        c.field<&Styled::shared>("shared");
        c.field<&Styled::own>("own");
        c.operation<&Styled::Use>("Use");
    }
};
HOST_COMPONENT(Styled)

class SettingsRecordTest : public HostFixture {};

TEST_F(SettingsRecordTest, FieldsShareADeclaredRecordAndEmbeddedRecordsHoldTheirOwnValues) {
    ASSERT_TRUE(load(R"({"name": "S",
      "settings": [{"type": "Look", "name": "Thin", "width": 0.25, "corners": 2},
                   {"type": "Look", "name": "Wide", "width": 4}],
      "templates": [{"name": "Shot", "components": [{"type": "Styled", "shared": {"settings": "Wide"}}]}],
      "objects": [
        {"name": "A", "components": [{"type": "Styled", "shared": {"settings": "Thin"},
                                      "own": {"corners": 7, "tint": [1, 0, 0]}}]},
        {"name": "B", "components": [{"type": "Styled", "shared": {"settings": "Thin"},
                                      "own": {"settings": "Wide"}}]},
        {"name": "C", "components": [{"type": "Styled", "shared": null}]}]})"));

    const Styled& a = component<Styled>("/A");
    const Styled& b = component<Styled>("/B");
    ASSERT_TRUE(a.shared);
    // Compares addresses, because two separate copies of Thin would have equal fields and pass a
    // comparison by value.
    EXPECT_EQ(a.shared.get(), b.shared.get()) << "one record serves both";
    EXPECT_FLOAT_EQ(a.shared->width, 0.25f);
    EXPECT_EQ(a.shared->corners, 2);
    EXPECT_EQ(a.shared->settingsName(), "Thin");
    EXPECT_EQ(a.own.corners, 7);
    EXPECT_FLOAT_EQ(a.own.width, 1) << "a field left out keeps its value";
    EXPECT_FLOAT_EQ(a.own.tint.x, 1);
    EXPECT_FLOAT_EQ(b.own.width, 4) << "an embedded record copied from a declared one";
    EXPECT_FALSE(component<Styled>("/C").shared);

    const FieldInfo& shared = *classOf<Styled>().findField("shared");
    const FieldInfo& own = *classOf<Styled>().findField("own");
    // A reference dumps as the name of its record, while an embedded record dumps its fields,
    // including the width of 1 that the scene never set.
    EXPECT_EQ(shared.dump(&a.shared), "settings:Thin");
    EXPECT_EQ(own.dump(&a.own), nlohmann::json::parse(R"({"width": 1, "corners": 7, "tint": [1, 0, 0]})"));

    // A copy of a template keeps the record it names, which outlives the scene that declared it.
    const SceneObject& shot = *world.findTemplate("Shot");
    // Shot names Wide, which only scene S declares, so the copy is the way to see whether a record
    // lives on without its scene.
    SceneObject& copy = world.copy(shot);
    // Must come before clearScene, or the copy would go with the rest of the scene. The references
    // a and b point into that scene and are not read from here on.
    copy.keepAcrossLoads();
    host.world().clearScene(); // as a scene load does before the next scene goes live
    ASSERT_TRUE(load(R"({"name": "Next", "objects": []})"));
    // Lookup by name covers the live scene's records only, yet the copy still reaches its record:
    // the width of 4 below can only have come from Wide.
    EXPECT_EQ(host.world().settings().find("Wide"), nullptr) << "the new scene declared none";
    ASSERT_TRUE(copy.findComponent<Styled>()->shared);
    EXPECT_FLOAT_EQ(copy.findComponent<Styled>()->shared->width, 4);
}

TEST_F(SettingsRecordTest, TheRunnersWritesResolveTheLiveScenesRecordsAndAnEmptyOneEndsTheHandler) {
    // A leaves "shared" out, so the reference starts empty.
    ASSERT_TRUE(load(R"({"name": "S", "settings": [{"type": "Look", "name": "Thin", "corners": 3}],
      "objects": [{"name": "A", "components": [{"type": "Styled"}]}]})"));
    Styled& a = component<Styled>("/A");
    SceneLoader loader(host.world());
    std::string error;
    const FieldInfo& shared = *classOf<Styled>().findField("shared");
    // A refused write returns false and puts the reason in error. The path starts at the value
    // itself, hence "$.settings" after the field's name, not a path from the scene's root.
    EXPECT_FALSE(loader.setField(a, shared, R"({"settings": "Nope"})", error));
    EXPECT_EQ(error, "shared: $.settings: no settings record \"Nope\"");

    world.invoke(a, *classOf<Styled>().findOperation("Use"), Arg{});
    EXPECT_FALSE(a.used);
    // Matches the whole log: the empty reference is reported once, with class, field and object,
    // and the refused write above added no line of its own.
    EXPECT_EQ(logLines(), std::vector<std::string>{"missing reference: Styled.shared on 'A'"});

    ASSERT_TRUE(loader.setField(a, shared, R"({"settings": "Thin"})", error)) << error;
    // The same call as before now runs to its end, since Thin has 3 corners and 3 > 0.
    world.invoke(a, *classOf<Styled>().findOperation("Use"), Arg{});
    EXPECT_TRUE(a.used);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The error leaves out the file name, which the test puts in front.
struct RecordFault {
    std::string name, scene, error;
    friend void PrintTo(const RecordFault& c, std::ostream* os) { *os << c.name; }
};

class SettingsRecordFault : public HostFixture, public ::testing::WithParamInterface<RecordFault> {
  protected:
    // Puts a valid scene with one object and one record in place first, so that each faulty scene
    // is refused while another is live.
    void SetUp() override {
        ASSERT_TRUE(load(R"({"name": "Before", "settings": [{"type": "Look", "name": "Standing"}],
                             "objects": [{"name": "Old"}]})"));
    }
};

TEST_P(SettingsRecordFault, IsRefusedAtItsJsonPathAndNothingOfItLoads) {
    EXPECT_EQ(loadError(GetParam().scene), "test.scene.json: " + GetParam().error);
    // Both counts are what SetUp left. A fault in objects[0] is found after well-formed settings,
    // so a record such as Thin added beside Standing would make the second count 2.
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(host.world().settings().all().size(), 1u);
}

std::vector<RecordFault> recordFaults() {
    const std::string look = R"({"type": "Look", "name": "Thin"})";
    // Both arguments are pasted in as raw JSON. The fields follow "type": "Styled" inside the
    // component, so a non-empty value has to begin with a comma.
    auto scene = [](const std::string& settings, const std::string& fields = "") {
        return R"({"name": "Bad", "settings": [)" + settings +
               R"(], "objects": [{"name": "A", "components": [{"type": "Styled")" + fields + "}]}]}";
    };
    // Each path names the exact element at fault: of two records called Thin the second is blamed,
    // settings[1], and in [1, "x", 0] it is tint[1]. A missing name has no element of its own, so
    // the record is named instead. RecordOfTheOldScene asks for Standing, which is live at that
    // moment, and must still fail because a scene's references resolve among its own records.
    return {
        {"NotAList", R"({"name": "Bad", "settings": {}, "objects": []})",
         "$.settings: expected an array of settings records"},
        {"UnknownType", scene(R"({"type": "Styled", "name": "X"})"),
         "$.settings[0].type: unknown settings type \"Styled\""},
        {"MissingName", scene(R"({"type": "Look"})"), "$.settings[0]: missing \"name\""},
        {"DuplicateName", scene(look + ", " + look), "$.settings[1].name: duplicate settings name \"Thin\""},
        {"UnknownField", scene(R"({"type": "Look", "name": "T", "widht": 2})"),
         "$.settings[0].widht: unknown field \"widht\" of Look"},
        {"FieldOfTheWrongType", scene(R"({"type": "Look", "name": "T", "tint": [1, "x", 0]})"),
         "$.settings[0].tint[1]: expected a number"},
        {"UndeclaredRecord", scene(look, R"(, "shared": {"settings": "Fat"})"),
         "$.objects[0].components[0].shared.settings: no settings record \"Fat\""},
        {"RecordOfTheOldScene", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Styled",
             "shared": {"settings": "Standing"}}]}]})",
         "$.objects[0].components[0].shared.settings: no settings record \"Standing\""},
        {"RecordOfAnotherClass",
         scene(R"({"type": "Other", "name": "Thin"})", R"(, "shared": {"settings": "Thin"})"),
         "$.objects[0].components[0].shared.settings: the settings record \"Thin\" is not a Look"},
        {"ReferenceGivenAName", scene(look, R"(, "shared": "Thin")"),
         "$.objects[0].components[0].shared: expected {\"settings\": NAME} naming a Look record"},
        {"EmbeddedUnknownField", scene(look, R"(, "own": {"width": 2, "colour": 1})"),
         "$.objects[0].components[0].own.colour: unknown field \"colour\" of Look"},
        {"EmbeddedGivenANumber", scene(look, R"(, "own": 3)"),
         "$.objects[0].components[0].own: expected an object of Look fields or {\"settings\": NAME}"},
    };
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsRecordFault, ::testing::ValuesIn(recordFaults()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace host::testing
