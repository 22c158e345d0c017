/*
 * Checks how JSON content becomes live objects, by writing small content folders to a temporary
 * directory and loading them through a ContentLibrary into a Runtime. The library reads build.json
 * for the scene list, then follows scenes into the templates and assets they name, and the tests
 * look up the resulting objects by path to compare fields and links. Bad content is fed to
 * validateAll, where the fault's file and JSON pointer matter as much as its presence. Outside
 * validateAll the build list has to be loaded before a scene is picked from it. Test component
 * types must be registered before JSON names them, which the folder fixture does on construction.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/content/ContentLibrary.h"
#include "platform/content/StateDump.h"
#include "tests/platform/content/TestTypes.h"
#include "tests/support/TempDir.h"

using namespace sf;
using sf::test::Probe;

namespace {

// A content folder in a fresh temporary directory, with the test types registered.
struct ContentDir : sf::test::TempDir {
    // Runs once per folder, and the fault test makes a new folder for each case, so registering
    // the same types repeatedly in one process has to be harmless.
    ContentDir() : TempDir("sf_content") { sf::test::registerTestTypes(); }
};

// Links in a template are relative to its own root: "." is the root itself, "Lid" its child and
// ".:Probe" the Probe on the root. Scene links such as "Shop/Desk" start from the scene's top
// level instead. The count of 3 and the argument of 5 are used in the sums checked below.
const char* kTemplate = R"({
  "name": "Crate", "tag": "item",
  "components": [{"type": "Probe", "count": 3, "other": "Lid", "peer": ".:Probe", "items": ["Lid", "."],
                  "slots": [{"label": "top", "size": 2, "anchor": "Lid"}],
                  "onPoke": [{"target": ".:Probe", "operation": "AddCount", "argument": 5}]}],
  "children": [{"name": "Lid", "position": [0, 1, 0]}]
})";

}  // namespace

TEST(Content, SceneFieldsLinksTemplatesAndAssets) {
    // One scene covers the main routes into a field: literal values, links to objects and
    // components, a template, an asset and event calls. The same template is then used both placed
    // by the scene and instantiated at run time.
    ContentDir d;
    d.write("build.json", R"({"scenes": ["scenes/a.json"]})");
    d.write("templates/crate.json", kTemplate);
    d.write("assets/spacing.json", R"({"type": "SpacingAsset", "gap": 0.5, "offset": [1, 2, 3]})");
    d.write("scenes/a.json", R"({"objects": [
      {"name": "Shop", "children": [{"name": "Desk", "position": [1, 0, 2], "rotation": [0, 90, 0]}]},
      {"name": "Thing", "components": [{"type": "Probe", "count": 7, "speed": 2.5, "flag": true, "label": "hi",
         "target": [1, 2, 3], "tint": "#ff000080", "flavour": "Sweet", "other": "Shop/Desk",
         "peer": "Thing:Probe", "prefab": "templates/crate.json", "spacing": "assets/spacing.json",
         "onPoke": [{"target": "Thing", "operation": "Bump"}, {"target": "Shop/Desk", "operation": "SetActive", "argument": false}]}]},
      {"template": "templates/crate.json", "name": "Placed", "position": [5, 0, 0],
       "components": [{"type": "Probe", "count": 9}]}
    ]})");
    // The library reads nothing about scenes until loadBuildList runs, so scenes()[0] depends on
    // the call that follows.
    ContentLibrary lib(d.path());
    lib.loadBuildList();
    Runtime rt;
    lib.instantiateSceneFile(lib.scenes()[0], rt);

    SceneObject* thing = rt.findByPath("Thing");
    ASSERT_NE(thing, nullptr);
    auto* p = thing->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->target, Vec3(1, 2, 3));
    // The colour string ends in the alpha byte: hex 80 is 128, giving 128 / 255, or about 0.502.
    EXPECT_NEAR(p->tint.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(p->flavour, sf::test::Flavour::Sweet);
    EXPECT_EQ(p->other.get(), rt.findByPath("Shop/Desk"));
    // "Thing:Probe" is written on that very Probe, so a component link may point back at its own
    // owner.
    EXPECT_EQ(p->peer.get(), p);
    ASSERT_TRUE(p->prefab);
    ASSERT_TRUE(p->spacing);
    EXPECT_FLOAT_EQ(p->spacing->gap, 0.5f);
    EXPECT_EQ(p->spacing->offset, Vec3(1, 2, 3));

    // One invoke runs both wired calls. The first names just the object "Thing", and Bump is found
    // on its Probe; the second applies SetActive(false) to the Desk object itself.
    p->onPoke.invoke();
    EXPECT_EQ(p->bumps, 1);
    EXPECT_FALSE(rt.findByPath("Shop/Desk")->activeSelf());

    // The template instance keeps its internal links, pointing at its own objects, and the
    // scene's override of the root component's field.
    SceneObject* placed = rt.findByPath("Placed");
    ASSERT_NE(placed, nullptr);
    auto* pp = placed->getComponent<Probe>();
    // The scene's 9 replaces the template's 3, while fields the scene leaves out, such as the
    // links checked next, keep the template's settings.
    EXPECT_EQ(pp->count, 9);
    EXPECT_EQ(pp->other.get(), placed->find("Lid"));
    EXPECT_EQ(pp->peer.get(), pp);
    ASSERT_EQ(pp->items.size(), 2u);
    EXPECT_EQ(pp->items[1].get(), placed);
    EXPECT_EQ(pp->slots[0].anchor.get(), placed->find("Lid"));
    EXPECT_EQ(placed->position(), Vec3(5, 0, 0));
    pp->onPoke.invoke();
    // The template's event adds 5 to the instance's own 9, giving 14. Had the event target still
    // pointed at the template's Probe, this count would have stayed at 9.
    EXPECT_EQ(pp->count, 14);

    // Run-time instances of the template are remapped the same way; the template stays inactive.
    SceneObject* a = rt.instantiate(*p->prefab, {0, 0, 3}, Quat{});
    SceneObject* b = rt.instantiate(*p->prefab, {0, 0, 4}, Quat{});
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_FALSE(p->prefab->root()->activeInHierarchy());
    EXPECT_EQ(a->getComponent<Probe>()->other.get(), a->find("Lid"));
    EXPECT_EQ(b->getComponent<Probe>()->other.get(), b->find("Lid"));
    // The Lid sits at (0, 1, 0) relative to its parent, and the instance was placed at (0, 0, 4),
    // so position() gives the world-space sum (0, 1, 4).
    EXPECT_EQ(b->find("Lid")->position(), Vec3(0, 1, 4));
}

// Each case holds a scene with one fault and the place where it must be reported. The scene is
// validated in a scratch runtime and then, apart from the syntax case, loaded the ordinary way,
// and neither route may leave objects behind.
TEST(Content, FaultsNameTheFileAndPointer) {
    struct Case {
        const char* name;
        const char* scene;
        // Where the fault lies, which need not be the scene: an asset link to templates/t.json is
        // reported in that file at "/type", because the file itself lacks the right type.
        const char* file;
        // Indices count from zero, so "/objects/1/children/1/tag" is the second child of the
        // second object. A lone "/" stands for the document as a whole.
        const char* pointer;
    };
    // Some refused numbers would fit the C++ type: 2147483647 is a valid int32 and 3e38 a valid
    // float. These cases therefore pin limits narrower than the type's, and widening a field's
    // accepted range can break them.
    const Case cases[] = {
        {"syntax", R"({"objects": [ {"name": "A",, } ]})", "scenes/s.json", "/"},
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "scenes/s.json",
         "/objects/0/components/0/type"},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
         "scenes/s.json", "/objects/0/components/0/cuont"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "three"}]}]})",
         "scenes/s.json", "/objects/0/components/0/count"},
        {"float for int", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
         "scenes/s.json", "/objects/0/components/0/count"},
        {"broken link", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "Nowhere/X"}]}]})",
         "scenes/s.json", "/objects/0/components/0/other"},
        {"no such component", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}]})",
         "scenes/s.json", "/objects/0/components/0/peer"},
        {"bad enum", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "flavour": "Sour"}]}]})",
         "scenes/s.json", "/objects/0/components/0/flavour"},
        {"missing template", R"({"objects": [{"template": "templates/none.json"}]})", "scenes/s.json", "/objects/0/template"},
        {"leaves folder", R"({"objects": [{"template": "../outside.json"}]})", "scenes/s.json", "/objects/0/template"},
        {"absolute path", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "prefab": "/etc/passwd"}]}]})",
         "scenes/s.json", "/objects/0/components/0/prefab"},
        {"asset of wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spacing": "templates/t.json"}]}]})",
         "templates/t.json", "/type"},
        {"bad operation", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPoke": [{"target": "A", "operation": "Jump"}]}]}]})",
         "scenes/s.json", "/objects/0/components/0/onPoke/0"},
        {"event target missing", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPoke": [{"target": "A/Lid", "operation": "SetActive", "argument": false}]}]}]})",
         "scenes/s.json", "/objects/0/components/0/onPoke/0"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "scenes/s.json", "/objects/0/colour"},
        {"fault in a child", R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}, {"name": "D", "tag": 3}]}]})",
         "scenes/s.json", "/objects/1/children/1/tag"},
        {"fault in a template instance", R"({"objects": [{"template": "templates/t.json", "components": [{"type": "Nope"}]}]})",
         "scenes/s.json", "/objects/0/components/0/type"},
        // Numbers: beyond what JSON numbers hold, beyond a field's range, beyond int32 and
        // beyond uint64 (which must not wrap to -1), non-members of an enumeration.
        {"number beyond double", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})", "scenes/s.json", "/"},
        {"position beyond range", R"({"objects": [{"name": "A", "scale": [1, 3e38, 1]}]})", "scenes/s.json",
         "/objects/0/scale/1"},
        {"float beyond range", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e39}]}]})",
         "scenes/s.json", "/objects/0/components/0/speed"},
        {"own range", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "copies": 101}]}]})",
         "scenes/s.json", "/objects/0/components/0/copies"},
        {"int32 max", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 2147483647}]}]})",
         "scenes/s.json", "/objects/0/components/0/count"},
        {"uint64 max", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
         "scenes/s.json", "/objects/0/components/0/count"},
        {"range in a record", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "slots": [{"size": -2000000}]}]}]})",
         "scenes/s.json", "/objects/0/components/0/slots/0/size"},
        {"enum number", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "flavour": 7}]}]})",
         "scenes/s.json", "/objects/0/components/0/flavour"},
        {"bad colour digit", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "#12345z"}]}]})",
         "scenes/s.json", "/objects/0/components/0/tint"},
        {"event argument", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPoke": [{"target": "A", "operation": "AddCount", "argument": 1e300}]}]}]})",
         "scenes/s.json", "/objects/0/components/0/onPoke/0/argument"},
        // Files named in string fields.
        {"missing picture", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "picture": "none.png"}]}]})",
         "scenes/s.json", "/objects/0/components/0/picture"},
        {"picture outside", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "picture": "../p.png"}]}]})",
         "scenes/s.json", "/objects/0/components/0/picture"},
        {"asset contains itself", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spacing": "assets/loop.json"}]}]})",
         "assets/loop.json", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir d;
        d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
        d.write("scenes/s.json", c.scene);
        d.write("templates/t.json", R"({"name": "T"})");
        // An asset whose "next" is itself. It is written for each case, but only "asset contains
        // itself" links to it and expects the fault there.
        d.write("assets/loop.json", R"({"type": "SpacingAsset", "next": "assets/loop.json"})");
        ContentLibrary lib(d.path());
        Runtime scratch;
        lib.loadTemplate("templates/t.json", scratch);  // kept by the library, as any loaded template
        // The baseline is taken after the template is loaded. Otherwise a case that uses the
        // template would load it during validation, and the objects the library keeps for it would
        // look like a leak.
        const size_t kept = scratch.objectCount();
        try {
            // Needs no loadBuildList beforehand, since validateAll reads the build list itself.
            lib.validateAll(scratch);
            // FAIL returns from the whole test function, so a case that reports no fault also
            // stops the cases after it.
            if (c.file[0]) FAIL() << "no fault reported";
        } catch (const ContentError& e) {
            if (c.file[0]) {
                EXPECT_EQ(e.file(), c.file) << e.what();
                // A fault on the whole document may carry an empty pointer, which is compared as
                // the "/" used in the table.
                EXPECT_EQ(e.pointer().empty() ? std::string("/") : e.pointer(), c.pointer) << e.what();
            }
            // The message must stay on one line, even for a syntax error.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
        // Validation runs no game code and leaves no objects behind, nor does a failed load.
        EXPECT_EQ(scratch.roots().size(), 0u);
        // The kept template adds to objectCount but is not among the roots, so the root count must
        // be zero while this one must equal the baseline.
        EXPECT_EQ(scratch.objectCount(), kept);
        if (c.file[0] && std::string(c.name) != "syntax") {
            Runtime rt;
            ContentLibrary loader(d.path());
            loader.loadBuildList();
            loader.loadTemplate("templates/t.json", rt);
            const size_t before = rt.objectCount();
            // Here the fault comes back as false, not as a ContentError, and the index refers to
            // the build list loaded above.
            EXPECT_FALSE(loader.instantiateScene(0, rt));
            EXPECT_EQ(rt.objectCount(), before);
            EXPECT_EQ(rt.roots().size(), 0u);
        }
    }
}

// Faults found before any JSON is read or after the file tree is built: an empty build list,
// a scene that is a pipe (which would block the read), a picture reached through a link that
// leads out of the folder, and objects nested past the depth limit.
TEST(Content, BuildListPipesLinksAndDepth) {
    // Turns the outcome into one string so that a case can compare the full message, built as
    // file, pointer and reason. "no fault" makes a missing error show up as a plain mismatch.
    auto fault = [](ContentDir& d) -> std::string {
        ContentLibrary lib(d.path());
        Runtime scratch;
        try {
            lib.validateAll(scratch);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "no fault";
    };
    {
        ContentDir d;
        d.write("build.json", R"({"scenes": []})");
        EXPECT_EQ(fault(d), "build.json: /scenes: the build list names no scene");
    }
    {
        ContentDir d;
        d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
        // mkfifo does not create parent directories, so the folder has to exist first.
        std::filesystem::create_directories(d.at("scenes"));
        ASSERT_EQ(mkfifo(d.at("scenes/s.json").c_str(), 0600), 0);
        EXPECT_EQ(fault(d), "scenes/s.json: /: not a regular file");
    }
    {
        sf::test::TempDir outside("sf_outside");
        // The picture really exists, so the expected fault can't be mistaken for a missing file.
        // The path "out/p.png" also has no ".." in it, so the escape shows only once the link is
        // resolved.
        outside.write("p.png", "");
        ContentDir d;
        d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
        d.write("scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "picture": "out/p.png"}]}]})");
        std::filesystem::create_directory_symlink(outside.dir(), d.at("out"));
        EXPECT_EQ(fault(d), "scenes/s.json: /objects/0/components/0/picture: path \"out/p.png\" leaves the content folder");
    }
    {
        ContentDir d;
        d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
        std::string deep = R"({"name": "A"})";
        // Each pass wraps the text in one more parent, ending 10001 objects deep. That is far past
        // the limit of 64, so the check has to stop the descent early instead of after reading the
        // whole tree.
        for (int i = 0; i < 10000; ++i) deep = R"({"children": [)" + deep + "]}";
        d.write("scenes/s.json", R"({"objects": [)" + deep + "]}");
        std::string what = fault(d);
        // Only the reason is matched, and the printed message is cut to 200 characters because the
        // scene is so deep.
        EXPECT_NE(what.find(": objects nested deeper than 64 levels"), std::string::npos) << what.substr(0, 200);
    }
}

// Two components of one type on a plain object are two components; on a template instance
// the n-th listed one sets fields on the template's n-th. Lists read into either keep their
// links (the second list longer than the first is what once wrote through freed memory).
TEST(Content, TwoComponentsOfOneTypeAreBothKept) {
    ContentDir d;
    d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
    d.write("templates/crate.json", kTemplate);
    d.write("scenes/s.json", R"({"objects": [
      {"name": "A", "components": [
         {"type": "Probe", "count": 1, "items": ["B"], "onPoke": [{"target": "A", "operation": "Bump"}]},
         {"type": "Probe", "count": 2, "items": ["B", "A", "B", "A"],
          "onPoke": [{"target": "B", "operation": "SetActive", "argument": false}, {"target": "A", "operation": "Bump"},
                     {"target": "A", "operation": "Bump"}]}]},
      {"name": "B"},
      {"template": "templates/crate.json", "name": "C",
       "components": [{"type": "Probe", "count": 10, "items": ["C", "C", "C"]}, {"type": "Probe", "count": 20}]}
    ]})");
    ContentLibrary lib(d.path());
    Runtime rt;
    lib.loadBuildList();
    lib.instantiateSceneFile(lib.scenes()[0], rt);
    SceneObject* a = rt.findByPath("A");
    SceneObject* b = rt.findByPath("B");
    std::vector<Probe*> probes;
    for (Component* c : a->components()) probes.push_back(dynamic_cast<Probe*>(c));
    // Components are collected in listed order, and the size also shows that A holds nothing
    // besides the two Probes.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->count, 1);
    EXPECT_EQ(probes[1]->count, 2);
    ASSERT_EQ(probes[1]->items.size(), 4u);
    EXPECT_EQ(probes[1]->items[0].get(), b);
    EXPECT_EQ(probes[1]->items[3].get(), a);
    // The event belongs to the second Probe, yet its two Bump calls name the object A and so land
    // on the first. B is switched off by the first call in the list.
    probes[1]->onPoke.invoke();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(probes[0]->bumps, 2);  // the first Probe on A offers Bump

    SceneObject* c = rt.findByPath("C");
    std::vector<Probe*> cp;
    for (Component* x : c->components()) cp.push_back(dynamic_cast<Probe*>(x));
    // The template has a single Probe. The first listed entry changes its count from 3 to 10, and
    // the second has no counterpart there, so it becomes an additional component with count 20.
    ASSERT_EQ(cp.size(), 2u);
    EXPECT_EQ(cp[0]->count, 10);
    EXPECT_EQ(cp[0]->peer.get(), cp[0]);  // the template's own link, remapped
    // The scene's list replaces the template's two items instead of being appended to them, which
    // would give five.
    ASSERT_EQ(cp[0]->items.size(), 3u);
    EXPECT_EQ(cp[0]->items[2].get(), c);
    EXPECT_EQ(cp[1]->count, 20);
}

// Template a holds b and b holds a, so expanding them without noticing the cycle would not end.
// Just the exception type is checked, not which of the files is blamed.
TEST(Content, TemplateThatContainsItselfIsAFault) {
    ContentDir d;
    d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
    d.write("scenes/s.json", R"({"objects": [{"template": "templates/a.json"}]})");
    d.write("templates/a.json", R"({"name": "A", "children": [{"template": "templates/b.json"}]})");
    d.write("templates/b.json", R"({"name": "B", "children": [{"template": "templates/a.json"}]})");
    ContentLibrary lib(d.path());
    Runtime scratch;
    EXPECT_THROW(lib.validateAll(scratch), ContentError);
}

TEST(Content, SceneObjectsActivateOnlyAfterLinksAreSet) {
    // onCreated of a component sees its links already resolved, even to objects later in the file.
    struct Seer : Component {
        Ref<SceneObject> other;
        bool sawLink = false;
        static void describe(TypeBuilder<Seer>& t) { t.field<&Seer::other>("other"); }
        // Records the state of the link at the moment of the call. sawLink starts out false, so
        // the test also fails if onCreated is not run.
        void onCreated() { sawLink = bool(other); }
    };
    // Seer is local to this test and unknown to registerTestTypes, so its type information is
    // requested here before the JSON refers to it by name.
    typeOf<Seer>();
    ContentDir d;
    d.write("build.json", R"({"scenes": ["scenes/s.json"]})");
    // B comes after A in the file, so A's link can't be resolved while A is being read; B must
    // exist first, and activation must wait for both.
    d.write("scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "Seer", "other": "B"}]}, {"name": "B"}]})");
    ContentLibrary lib(d.path());
    lib.loadBuildList();
    Runtime rt;
    // The runtime is handed a pointer to the library, which is declared earlier and so outlives
    // it. openSceneNow(0) then opens the first scene of the build list through it.
    rt.setSceneSource(&lib);
    ASSERT_TRUE(rt.openSceneNow(0));
    EXPECT_TRUE(rt.findByPath("A")->getComponent<Seer>()->sawLink);
}

TEST(Content, DumpListsObjectsAndFields) {
    ContentDir d;
    d.write("build.json", R"({"scenes": ["scenes/a.json"]})");
    d.write("scenes/a.json", R"({"objects": [{"name": "A", "position": [1, 2, 3], "components": [{"type": "Probe", "count": 4, "other": "A/B", "flavour": "Salty"}],
      "children": [{"name": "B", "active": false}]}]})");
    ContentLibrary lib(d.path());
    lib.loadBuildList();
    Runtime rt;
    rt.setSceneSource(&lib);
    ASSERT_TRUE(rt.openSceneNow(0));
    // The second argument supplies an entry with the key "Level", which must appear in the dump
    // beside the scene's objects.
    std::string dump = dumpState(rt, {{"Level", false, 2, 0}});
    EXPECT_NE(dump.find("\"key\": \"Level\""), std::string::npos);
    EXPECT_NE(dump.find("\"count\": 4"), std::string::npos);
    // Links are dumped as paths and enum values by name, the same forms the scene file uses.
    EXPECT_NE(dump.find("\"other\": \"A/B\""), std::string::npos);
    EXPECT_NE(dump.find("\"flavour\": \"Salty\""), std::string::npos);
    // Only B is inactive, so finding false here shows that inactive objects are dumped too.
    EXPECT_NE(dump.find("\"activeInHierarchy\": false"), std::string::npos);
}
