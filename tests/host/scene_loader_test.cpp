// Scene files: what a good file builds, and how every kind of fault is refused whole.

#include "host_fixture.h"

#include "host/ui/widgets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace host::testing {
namespace {

// Loads JSON scenes held in string literals and checks either the world they build or the one
// error that refuses them. Probe has fields of several kinds for the scenes to set and operations
// for button bindings to call, and its onCreate() writes to the journal, which shows whether a
// handler ran. Two tests load good files and compare the result piece by piece. The refused files
// are rows built by faultCases(): SceneFault first loads a standing scene, then loads the row's
// scene over it, compares the error text and checks that the standing world is unchanged.
class Probe : public Component {
  public:
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Vector3 offset;
    std::vector<int> numbers;
    Ref<SceneObject> target;
    // Points at a component, not an object, so the scene gives "component" beside the path:
    // {"ref": "Child", "component": "Probe"} finds the object Child first and then the Probe on
    // it.
    Ref<Probe> peer;
    Ref<Probe> prefab;
    std::vector<Ref<SceneObject>> targets;

    void SetCount(int n) { count = n; }
    void SetSpeed(float s) { speed = s; }
    void Poke() {}
    void onCreate() override { note("created " + object().name()); }
    [[nodiscard]] int secretValue() const { return secret; }

    // The strings are the keys and call names that scenes use, so renaming one breaks the JSON in
    // the tests below as well as the error texts that quote it.
    static void describe(ClassBuilder& c) {
        c.field<&Probe::speed>("speed");
        c.field<&Probe::count>("count");
        c.field<&Probe::flag>("flag");
        c.field<&Probe::label>("label");
        c.field<&Probe::offset>("offset");
        c.field<&Probe::numbers>("numbers");
        c.field<&Probe::target>("target");
        c.field<&Probe::peer>("peer");
        c.field<&Probe::prefab>("prefab");
        c.field<&Probe::targets>("targets");
        // Registered but closed to scene files: the PrivateField case expects the same "unknown
        // field" error as for a name that does not exist.
        c.privateField<&Probe::secret>("secret");
        c.operation<&Probe::SetCount>("SetCount");
        c.operation<&Probe::SetSpeed>("SetSpeed");
        c.operation<&Probe::Poke>("Poke");
    }

  private:
    int secret = 0;
};
HOST_COMPONENT(Probe)

class SceneLoaderTest : public HostFixture {};

// One scene covers the reference forms together: absolute and relative paths, "." and "..", a bare
// string, null, a template, and a component on the object found. Relative paths start at the
// object that carries the component, so "../Sibling" on Child goes up to Holder and down again.
TEST_F(SceneLoaderTest, AGoodFileBuildsObjectsWithFieldsAndResolvesEveryKindOfReference) {
    ASSERT_TRUE(load(R"({"name": "Good",
      "templates": [
        {"name": "Rocket", "components": [{"type": "Probe", "target": {"ref": "/Holder"}}]}],
      "objects": [
        {"name": "Holder", "tag": "Hit", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [
           {"type": "Probe", "speed": 3, "count": -4, "flag": true, "label": "hi", "offset": [1, 2.5, 3],
            "numbers": [4, 5], "target": {"ref": "/Later/Deep"}, "peer": {"ref": "Child", "component": "Probe"},
            "prefab": {"template": "Rocket", "component": "Probe"},
            "targets": [{"ref": "Child"}, {"ref": "."}, null, "/Later"]}],
         "children": [
           {"name": "Child", "components": [
              {"type": "Probe", "target": {"ref": "../Sibling"}, "peer": {"ref": "..", "component": "Probe"}}]},
           {"name": "Sibling", "active": false}]},
        {"name": "Later", "children": [{"name": "Deep"}]}]})"));

    SceneObject& holder = object("/Holder");
    SceneObject& child = object("/Holder/Child");
    Probe& p = component<Probe>("/Holder");
    EXPECT_EQ(holder.tag(), "Hit");
    EXPECT_FLOAT_EQ(holder.transform().localPosition().y, 2);
    EXPECT_FLOAT_EQ(holder.transform().localEulerAngles().y, 90);
    EXPECT_FLOAT_EQ(holder.transform().localScale().z, 2);
    EXPECT_FLOAT_EQ(p.speed, 3);
    EXPECT_EQ(p.count, -4);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hi");
    EXPECT_FLOAT_EQ(p.offset.y, 2.5f);
    EXPECT_EQ(p.numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(p.target.get(), &object("/Later/Deep")) << "a reference may point further down the file";
    EXPECT_EQ(p.peer.get(), child.findComponent<Probe>());
    ASSERT_EQ(p.targets.size(), 4u);
    EXPECT_EQ(p.targets[0].get(), &child);
    EXPECT_EQ(p.targets[1].get(), &holder);
    // A null entry keeps its place in the list as an unset reference; dropping it would shift
    // "/Later" from index 3 to 2.
    EXPECT_FALSE(p.targets[2].isSet());
    EXPECT_EQ(p.targets[3].get(), &object("/Later"));

    Probe& c = *child.findComponent<Probe>();
    EXPECT_EQ(c.target.get(), &object("/Holder/Sibling"));
    EXPECT_EQ(c.peer.get(), &p);
    EXPECT_FALSE(object("/Holder/Sibling").activeSelf());

    SceneObject* rocket = world.findTemplate("Rocket");
    ASSERT_NE(rocket, nullptr);
    EXPECT_TRUE(rocket->isTemplate());
    EXPECT_EQ(p.prefab.get(), rocket->findComponent<Probe>());
    // References inside a template resolve too, here from the template to an object of the scene.
    EXPECT_EQ(rocket->findComponent<Probe>()->target.get(), &holder);
    // Templates are reached by name through findTemplate() and have no path in the world.
    EXPECT_EQ(world.find("/Rocket"), nullptr);

    // Three Probes are built but two are created: the one on the Rocket template gets no
    // onCreate(). Holder comes before its child.
    EXPECT_EQ(seen(), (std::vector<std::string>{"created Holder", "created Child"}));
    EXPECT_EQ(logLines(), std::vector<std::string>{});
}

// A binding is stored already resolved: the object, the class description, the operation and a
// typed argument. The target may be a bare path or a {"ref": ...} object, and both forms are used
// here.
TEST_F(SceneLoaderTest, ABindingResolvesItsTargetOperationAndArgument) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Manager", "components": [{"type": "Probe"}]},
      {"name": "Play", "components": [{"type": "Button", "onClick": [
        {"target": "/Manager", "call": "Probe.SetCount", "arg": 3},
        {"target": {"ref": "/Manager"}, "call": "SceneObject.SetActive", "arg": false}]}]}]})"));
    const Button& button = component<Button>("/Play");
    ASSERT_EQ(button.onClick.size(), 2u);
    EXPECT_EQ(button.onClick[0].target.get(), &object("/Manager"));
    EXPECT_EQ(button.onClick[0].op, classOf<Probe>().findOperation("SetCount"));
    EXPECT_EQ(std::get<int>(button.onClick[0].arg), 3);
    ASSERT_NE(button.onClick[1].type, nullptr);
    // "SceneObject.SetActive" names the object itself and not a component on it, so the type found
    // is the one marked isSceneObject and the operation is looked up there.
    EXPECT_TRUE(button.onClick[1].type->isSceneObject);
    EXPECT_EQ(button.onClick[1].op, button.onClick[1].type->findOperation("SetActive"));
    EXPECT_FALSE(std::get<bool>(button.onClick[1].arg));
}

// ---- refused files -------------------------------------------------------------------------------------

struct FaultCase {
    // Becomes part of the test's name in INSTANTIATE_TEST_SUITE_P, so it must be unique and made
    // of letters, digits and underscores only.
    std::string name;
    std::string scene;
    std::string error; // the whole error, or its start when it ends in "..."
    // Prints the name alone; otherwise a failure could print the whole scene, and one of them
    // holds 50,001 objects.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

// The file's objects, wrapped around one faulty part. Plain has no component; Other has a Button.
std::string sceneWith(const std::string& components, const std::string& more = "") {
    // The first argument lands in $.objects[0].components. The second goes straight after the
    // third object, so it must start with a comma, and an object added there is $.objects[3].
    return R"({"name": "Bad", "objects": [
      {"name": "Holder", "components": [)" +
           components + R"(], "children": [{"name": "Child"}]},
      {"name": "Plain"},
      {"name": "Other", "components": [{"type": "Button"}]})" +
           more + "]}";
}

class SceneFault : public HostFixture, public ::testing::WithParamInterface<FaultCase> {
  protected:
    // Gives each case a world that already holds an object and a template, so that a refused load
    // has something it could damage. The journal is cleared because building Standing has just
    // written "created Standing".
    void SetUp() override {
        ASSERT_TRUE(
            load(R"({"name": "Before", "objects": [{"name": "Standing", "components": [{"type": "Probe"}]}],
                            "templates": [{"name": "Old"}]})"));
        journal().clear();
    }
};

TEST_P(SceneFault, IsRefusedWithOneErrorAtItsJsonPathAndNothingLoads) {
    const FaultCase& c = GetParam();
    // Copies of the pointer lists, taken before the load. Comparing pointers later proves that the
    // same objects still stand, not merely others with equal names.
    const std::vector<SceneObject*> roots = world.roots();
    const std::vector<SceneObject*> templates = world.templates();

    const std::string error = loadError(c.scene);
    const std::string& expected = c.error;
    // The three dots are a marker and not part of the message: their 3 characters are cut off and
    // only that much of the error is compared. The full error is printed if the prefix differs.
    if (expected.ends_with("..."))
        EXPECT_EQ(error.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3)) << error;
    else
        EXPECT_EQ(error, expected);
    // Text from the file can end up in the message, so a newline in a key must be escaped to keep
    // the error on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos);

    EXPECT_EQ(world.roots(), roots);
    EXPECT_EQ(world.templates(), templates);
    EXPECT_EQ(seen(), std::vector<std::string>{}) << "no handler of the refused file ran";
    EXPECT_EQ(logLines(), std::vector<std::string>{});
    // A frame is run because work left queued by the refused load would show only then.
    runFrames(1);
    EXPECT_EQ(seen(), std::vector<std::string>{});
    // The scene is called "Bad" but is valid here, with a single plain Probe in it. A refused load
    // must leave nothing behind that stops the next one.
    ASSERT_TRUE(load(sceneWith(R"({"type": "Probe"})"))) << "the world still loads good files";
}

// Position of the first component in the list given to sceneWith(). It says nothing about the
// type, so the TrailRenderer cases use it as well.
const std::string kProbeAt = "test.scene.json: $.objects[0].components[0]";

std::vector<FaultCase> faultCases() {
    std::vector<FaultCase> cases;
    auto add = [&](const char* name, std::string scene, std::string error) {
        cases.push_back({name, std::move(scene), std::move(error)});
    };
    // The fields follow a comma after "type", so they must not be empty. The error starts where
    // the path goes on, such as ".speed: expected a number".
    auto probe = [&](const char* name, const std::string& fields, const std::string& error) {
        add(name, sceneWith(R"({"type": "Probe", )" + fields + "}"), kProbeAt + error);
    };
    // Puts a Probe first so that "/Holder" has something to call, which makes the Button
    // components[1]. The error may start with a colon when the binding as a whole is at fault, as
    // in BindingWithoutCall.
    auto button = [&](const char* name, const std::string& binding, const std::string& error) {
        add(name, sceneWith(R"({"type": "Probe"}, {"type": "Button", "onClick": [)" + binding + "]}"),
            "test.scene.json: $.objects[0].components[1].onClick[0]" + error);
    };

    // Columns count from 1. The opening up to the comma after "A" takes 41 characters, so the
    // unexpected bracket is at column 42.
    add("MalformedJson", R"({"name": "Bad", "objects": [{"name": "A",]})",
        "test.scene.json: line 1, column 42: malformed JSON (syntax error while parsing object key - "
        "unexpected ']'; expected string literal)");
    // The column is that of the last character read: the stray "tag" spans columns 18 to 22 of the
    // third line, and 22 is reported.
    add("MalformedJsonOnALaterLine",
        "{\"name\": \"Bad\",\n  \"objects\": [\n    {\"name\": \"A\" \"tag\": 1}]}",
        "test.scene.json: line 3, column 22: malformed JSON (syntax error while parsing object - unexpected "
        "string literal; expected '}')");
    // The text is 28 characters long, so the fault is placed one past its end.
    add("MalformedJsonAtTheEnd", R"({"name": "Bad", "objects": [)",
        "test.scene.json: line 1, column 29: malformed JSON...");
    // Valid grammar that the parser cannot read whole is placed by line and column too.
    add("IntegerBeyond64Bits",
        "{\"name\": \"Bad\",\n \"objects\": [{\"name\": \"A\", \"tag\": 18446744073709551621}]}",
        "test.scene.json: line 2, column 35: malformed JSON (number out of range: 18446744073709551621)");
    // One below the smallest signed 64-bit integer. The column, 37, is where the number starts, at
    // its minus sign.
    add("NegativeIntegerBeyond64Bits", R"({"name": "Bad", "objects": [], "x": -9223372036854775809})",
        "test.scene.json: line 1, column 37: malformed JSON (number out of range: -9223372036854775809)");
    // The std::string around the first literal matters: adding '\0' to a bare literal would move a
    // pointer by zero and append nothing. The text before the NUL is a complete scene of 30
    // characters, so reading must not simply stop there.
    add("SecondDocumentAfterANul", std::string(R"({"name": "Bad", "objects": []})") + '\0' + "{}",
        "test.scene.json: line 1, column 31: malformed JSON (unexpected NUL byte)");
    add("SecondDocument", "{\"name\": \"Bad\", \"objects\": []}\n{\"name\": \"More\"}",
        "test.scene.json: line 2, column 1: malformed JSON...");
    // The budget bounds a load as it bounds copies.
    add("MoreObjectsThanTheBudget", R"({"name": "Bad", "objectBudget": 3, "templates": [{"name": "T"}],
      "objects": [{"name": "A", "children": [{"name": "B"}, {"name": "C"}]}]})",
        "test.scene.json: $: 4 objects and templates, more than the object budget of 3");
    // Without an "objectBudget" key the default of 50,000 applies, and the scene has exactly one
    // object too many.
    add(
        "MoreObjectsThanTheDefaultBudget",
        [] {
            std::string scene = R"({"name": "Bad", "objects": [)";
            // The running number keeps the sibling names distinct, so the budget is the only rule
            // the scene breaks. The comma goes before each object except the first.
            for (int i = 0; i < 50'001; ++i)
                scene += (i ? ",{\"name\":\"O" : "{\"name\":\"O") + std::to_string(i) + "\"}";
            return scene + "]}";
        }(),
        "test.scene.json: $: 50001 objects and templates, more than the object budget of 50000");
    add("ObjectBudgetNotPositive", R"({"name": "Bad", "objectBudget": 0, "objects": []})",
        "test.scene.json: $.objectBudget: expected a number of objects from 1 to 10000000");
    add("NotAnObject", "[1, 2]", "test.scene.json: $: expected an object...");
    add("UnknownType", sceneWith(R"({"type": "Nope"})"), kProbeAt + ".type: unknown type \"Nope\"");
    add("UnknownObjectKey", R"({"name": "Bad", "objects": [{"name": "A", "colour": [1, 0, 0]}]})",
        "test.scene.json: $.objects[0].colour: unknown key \"colour\"");
    // In the raw string \n is a JSON escape, so the parsed key holds a real newline. The error
    // must write it back as a backslash and an n, both in the path and in the message.
    add("UnknownKeyWithANewline", R"({"name": "Bad", "objects": [{"name": "A", "compon\nts": []}]})",
        "test.scene.json: $.objects[0].compon\\nts: unknown key \"compon\\nts\"");
    // The path names the object, since there is no "name" key to point at.
    add("MissingName", R"({"name": "Bad", "objects": [{"components": []}]})",
        "test.scene.json: $.objects[0]: missing \"name\"");
    add("BadPosition", R"({"name": "Bad", "objects": [{"name": "A", "position": [1, 2]}]})",
        "test.scene.json: $.objects[0].position: expected an array of 3 numbers");
    probe("UnknownField", R"("sped": 1)", ".sped: unknown field \"sped\" of Probe");
    probe("PrivateField", R"("secret": 1)", ".secret: unknown field \"secret\" of Probe");
    probe("FloatGivenString", R"("speed": "fast")", ".speed: expected a number");
    probe("IntGivenFraction", R"("count": 1.5)", ".count: expected an integer");
    // Larger than 2147483647, the highest value of a 32-bit int. It gets the same message as a
    // fraction does.
    probe("IntOutOfRange", R"("count": 3000000000)", ".count: expected an integer");
    probe("BoolGivenNumber", R"("flag": 1)", ".flag: expected true or false");
    probe("StringGivenNumber", R"("label": 7)", ".label: expected a string");
    probe("VectorTooShort", R"("offset": [1, 2])", ".offset: expected an array of 3 numbers");
    // A wrong length is reported at the array, as in VectorTooShort, but a wrong item is reported
    // with its index.
    probe("VectorItem", R"("offset": [1, "x", 3])", ".offset[1]: expected a number");
    add("PositionItem", R"({"name": "Bad", "objects": [{"name": "A", "position": [1, "x", 3]}]})",
        "test.scene.json: $.objects[0].position[1]: expected a number");
    auto trail = [&](const char* name, const std::string& fields, const std::string& error) {
        add(name, sceneWith(R"({"type": "TrailRenderer", )" + fields + "}"), kProbeAt + error);
    };
    trail("CurvePoint", R"("widthCurve": {"curve": [[0, 1], [1, "x"]]})",
          ".widthCurve.curve[1][1]: expected a number");
    // The second row has a time but no value, so the path stops at the row and the message shows
    // the expected form.
    trail("CurveRowTooShort", R"("widthCurve": {"curve": [[0, 1], [1]]})",
          ".widthCurve.curve[1]: expected {\"curve\": [[t, v], ...]}");
    trail("CurveKeysNotAnArray", R"("widthCurve": {"curve": 3})",
          ".widthCurve.curve: expected an array of keys");
    trail("GradientPoint", R"("colorGradient": {"gradient": [[0, 1, 1, 1], [1, 0, true, 0, 1]]})",
          ".colorGradient.gradient[1][2]: expected a number");
    // Numbers beyond what a 32-bit float holds would become infinite.
    probe("FloatBeyondRange", R"("speed": 1e39)", ".speed: expected a number within the range of a float");
    // The negative side has the same limit, at about -3.4e38.
    probe("VectorItemBeyondRange", R"("offset": [0, -1e39, 0])",
          ".offset[1]: expected a number within the range of a float");
    add("ScaleBeyondRange", R"({"name": "Bad", "objects": [{"name": "A", "scale": [1, 1, 1e39]}]})",
        "test.scene.json: $.objects[0].scale[2]: expected a number within the range of a float");
    add("RotationBeyondRange", R"({"name": "Bad", "objects": [{"name": "A", "rotation": [1e300, 0, 0]}]})",
        "test.scene.json: $.objects[0].rotation[0]: expected a number within the range of a float");
    trail("CurvePointBeyondRange", R"("widthCurve": {"curve": [[0, 1e39]]})",
          ".widthCurve.curve[0][1]: expected a number within the range of a float");
    // Too large even for a double, so parsing itself fails and the place is a line and column, not
    // a JSON path. The number spans columns 56 to 60 and its last digit is reported. By contrast,
    // 1e300 in RotationBeyondRange parses and fails later, at the float check.
    add("NumberBeyondDoubleRange",
        R"({"name": "Bad", "objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
        "test.scene.json: line 1, column 60: malformed JSON (number overflow parsing '1e400')");
    probe("ListItem", R"("numbers": [1, true])", ".numbers[1]: expected an integer");
    probe("ListGivenNumber", R"("numbers": 1)", ".numbers: expected an array");
    probe("ReferenceGivenNumber", R"("target": 5)",
          ".target: expected a reference {\"ref\": PATH} or {\"template\": NAME}");
    // "/Plain" does exist, so it is the presence of both keys that is refused.
    probe("ReferenceWithBothForms", R"("target": {"ref": "/Plain", "template": "Old"})",
          ".target: expected a reference {\"ref\": PATH} or {\"template\": NAME}");
    probe("AbsoluteReferenceToNothing", R"("target": {"ref": "/Nope"})",
          ".target.ref: the reference \"/Nope\" resolves to nothing");
    probe("RelativeReferenceToNothing", R"("target": {"ref": "Child/Nope"})",
          ".target.ref: the reference \"Child/Nope\" resolves to nothing");
    // Standing is in the world while this file loads. Paths are looked up among the file's own
    // objects, so the old scene gives no match.
    probe("ReferenceToTheOldScene", R"("target": {"ref": "/Standing"})",
          ".target.ref: the reference \"/Standing\" resolves to nothing");
    probe("EmptyReferencePath", R"("target": {"ref": ""})",
          ".target.ref: an empty reference path (\".\" is the object itself)");
    // With the bare string form the path ends at ".target"; ".ref" is added only when the file
    // writes that key.
    button("BindingToAnEmptyTarget", R"({"target": "", "call": "Probe.Poke"})",
           ".target: an empty reference path (\".\" is the object itself)");
    probe("ListReferenceToNothing", R"("targets": [{"ref": "/Plain"}, {"ref": "/Nope"}])",
          ".targets[1].ref: the reference \"/Nope\" resolves to nothing");
    probe("UnknownTemplate", R"("prefab": {"template": "Nope", "component": "Probe"})",
          ".prefab.template: no template \"Nope\"");
    probe("TemplateOfTheOldScene", R"("prefab": {"template": "Old", "component": "Probe"})",
          ".prefab.template: no template \"Old\"");
    // The object is found but lacks the component, so the error is placed at the whole reference
    // and not at its "ref".
    probe("ComponentMissingOnTarget", R"("peer": {"ref": "/Plain", "component": "Probe"})",
          ".peer: '/Plain' has no Probe");
    // Other really has a Button, so the lookup would succeed; the field's own type is what rules
    // it out.
    probe("ComponentOfTheWrongType", R"("peer": {"ref": "/Other", "component": "Button"})",
          ".peer: expected a reference to Probe");
    probe("ComponentOfAnUnknownType", R"("peer": {"ref": "/Plain", "component": "Nope"})",
          ".peer: unknown type \"Nope\"");
    // The later of the two is blamed, at index 2. Names need to differ only among siblings.
    add("DuplicateRootName", R"({"name": "Bad", "objects": [{"name": "A"}, {"name": "B"}, {"name": "A"}]})",
        "test.scene.json: $.objects[2].name: duplicate sibling name \"A\"");
    add("DuplicateChildName",
        R"({"name": "Bad", "objects": [{"name": "A", "children": [{"name": "C"}, {"name": "C"}]}]})",
        "test.scene.json: $.objects[0].children[1].name: duplicate sibling name \"C\"");
    add("DuplicateTemplateName",
        R"({"name": "Bad", "objects": [], "templates": [{"name": "T"}, {"name": "T"}]})",
        "test.scene.json: $.templates[1].name: duplicate template name \"T\"");
    // sceneWith() supplies three objects, so the added one is objects[3]. The valid parts before
    // it must not be loaded either.
    add("FaultInALaterObjectsChild",
        sceneWith(
            R"({"type": "Probe"})",
            R"(, {"name": "Late", "children": [{"name": "Kid", "components": [{"type": "Probe", "speed": true}]}]})"),
        "test.scene.json: $.objects[3].children[0].components[0].speed: expected a number");
    // The object is valid and only the template is wrong, yet the whole file is refused.
    add("FaultInATemplate",
        R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe"}]}],
            "templates": [{"name": "T", "components": [{"type": "Probe", "target": {"ref": "/Nope"}}]}]})",
        "test.scene.json: $.templates[0].components[0].target.ref: the reference \"/Nope\" resolves to "
        "nothing");
    button("BindingToAnUnknownOperation", R"({"target": "/Holder", "call": "Probe.Nope"})",
           ".call: unknown operation \"Probe.Nope\"");
    button("BindingToAnUnknownType", R"({"target": "/Holder", "call": "Nope.Poke"})",
           ".call: unknown type \"Nope\"");
    button("BindingToAnUnknownObjectOperation", R"({"target": "/Holder", "call": "SceneObject.Explode"})",
           ".call: unknown operation \"SceneObject.Explode\"");
    button("BindingArgBeyondFloatRange", R"({"target": "/Holder", "call": "Probe.SetSpeed", "arg": 1e39})",
           ".arg: expected a number within the range of a float");
    // The argument is checked against the parameter of the operation, so the same "arg" can be
    // right for one call and wrong for another.
    button("BindingArgOfTheWrongType", R"({"target": "/Holder", "call": "Probe.SetCount", "arg": "three"})",
           ".arg: expected an int");
    button("BindingArgForNoParameter", R"({"target": "/Holder", "call": "Probe.Poke", "arg": 1})",
           ".arg: expected no argument");
    // "/Plain" resolves, so the error concerns the missing Probe and is placed at the target
    // instead of the call.
    button("BindingTargetWithoutTheType", R"({"target": "/Plain", "call": "Probe.Poke"})",
           ".target: '/Plain' has no Probe");
    button("BindingTargetToNothing", R"({"target": "/Nope", "call": "Probe.Poke"})",
           ".target: the reference \"/Nope\" resolves to nothing");
    button("BindingWithoutCall", R"({"target": "/Holder"})", ": missing \"call\"");
    return cases;
}

// The lambda turns the name of each row into the test's name; two rows with the same name would be
// rejected by GoogleTest.
INSTANTIATE_TEST_SUITE_P(Loader, SceneFault, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace host::testing
