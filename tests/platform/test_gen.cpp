// The city generators and the mission city prefab: the same seed builds the same city, solids stand
// where a vehicle must not go and nowhere on the lanes, the ground has no holes under a wheel, and bad
// generator fields are refused at load with the loader's message.

#include "EngineFixture.h"

#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/math/SplitMix64.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Generator.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace nr::test {
namespace {

// The layout content/CITY_MAP.md promises: an 8 x 8 grid, 70 m from one road to the next, 14 m roads
// with two 4.5 m lanes, the river in block row 4, bridges on avenues 1, 4 and 7 (0-based).
constexpr float kPitch = 70, kHalfRoad = 7, kLane = 4.5f, kFirst = -280;
// Eight blocks need nine lines, so the last line lies at -280 + 70 * 8 = 280 and the grid is
// centred on the origin.
constexpr int kLines = 9;
// Serves for both directions: the same value is an avenue's x or a street's z. Block row k lies
// between lineAt(k) and lineAt(k + 1), so the river row 4 spans z 0 to 70.
float lineAt(int i) {
    return kFirst + kPitch * float(i);
}
bool bridged(int avenue) {
    return avenue == 1 || avenue == 4 || avenue == 7;
}

// An axis-aligned box in world space. The two tests treat the faces differently on purpose:
// contains() takes in points on a face, overlaps() leaves out boxes that merely touch.
struct Box {
    Vec3 lo, hi;
    // The box is grown by eps on every side, so a point lying on a face still counts as inside
    // after float rounding.
    bool contains(Vec3 p, float eps = 1e-3f) const {
        return p.x >= lo.x - eps && p.x <= hi.x + eps && p.y >= lo.y - eps && p.y <= hi.y + eps &&
               p.z >= lo.z - eps && p.z <= hi.z + eps;
    }
    // The comparisons are strict: a solid whose side is flush with the edge of a lane does not
    // stand on the lane.
    bool overlaps(const Box& o) const {
        return lo.x < o.hi.x && hi.x > o.lo.x && lo.y < o.hi.y && hi.y > o.lo.y && lo.z < o.hi.z &&
               hi.z > o.lo.z;
    }
};

// The world box around a box collider, from its object's transform (not from the physics world).
Box worldBox(const BoxCollider& c) {
    // The result encloses all eight transformed corners, so for a turned collider it is larger
    // than the collider itself: a unit cube turned 45 degrees about y spans about 1.41 in x and z.
    // An overlap found with it can therefore be a near miss, and a contained point can lie just
    // outside the solid.
    Mat4 m = c.object()->worldMatrix();
    // Starts inside out, so that the first corner sets both ends on each axis.
    Box b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    Vec3 s = c.size;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the side on x, y and z: i = 5 (binary 101) is the corner
        // at +x, -y, +z.
        Vec3 local = c.center + Vec3{(i & 1 ? 0.5f : -0.5f) * s.x, (i & 2 ? 0.5f : -0.5f) * s.y,
                                     (i & 4 ? 0.5f : -0.5f) * s.z};
        Vec3 w = m.transformPoint(local);
        b.lo = {std::min(b.lo.x, w.x), std::min(b.lo.y, w.y), std::min(b.lo.z, w.z)};
        b.hi = {std::max(b.hi.x, w.x), std::max(b.hi.y, w.y), std::max(b.hi.z, w.z)};
    }
    return b;
}

// One line per object under `root`: path, transform, look and solidity, for comparing two builds.
std::vector<std::string> snapshot(const SceneObject& root) {
    std::vector<std::string> out;
    // An explicit stack instead of recursion. Children come off it in reverse order, which does no
    // harm: two equal trees are walked in the same order, so their snapshots can be compared entry
    // by entry.
    std::vector<const SceneObject*> todo{&root};
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        Vec3 p = o->localPosition(), s = o->localScale();
        Quat q = o->localRotation();
        // Rounded to fixed decimals, so differences too small to print do not count. Of the
        // rotation, y and w are written: that describes a turn about the vertical, while a tilt
        // shows through w alone.
        std::string line = fmt::format("{} p{:.3f},{:.3f},{:.3f} s{:.3f},{:.3f},{:.3f} q{:.4f},{:.4f}",
                                       o->path(), p.x, p.y, p.z, s.x, s.y, s.z, q.y, q.w);
        if (auto* r = o->getComponent<MeshRenderer>()) {
            line += " " + r->mesh;
            for (const Material& m : r->materials)
                line += fmt::format(" c{:.3f},{:.3f},{:.3f} e{:.3f} seed{}", m.color.r, m.color.g, m.color.b,
                                    m.emission().r + m.emission().g + m.emission().b, m.getFloat("_Seed"));
        }
        // Any box collider earns the mark, a trigger too; solids() below is the stricter test.
        if (o->getComponent<BoxCollider>()) line += " solid";
        out.push_back(std::move(line));
        for (const SceneObject* c : o->children()) todo.push_back(c);
    }
    return out;
}

std::string replaced(std::string text, const std::string& key, const std::string& value) {
    // The search goes on behind the inserted value, because a value may contain its own key: the
    // shopfront test replaces the neonChance text with the same text plus shopChance, and
    // searching from the old position would find it again without end. The key must not be empty,
    // since an empty key is found everywhere.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// A 3 x 3 city with a river in row 1 bridged on avenue 1, a park, and every generator.
constexpr const char* kSmallCity = R"({"objects": [{"name": "City", "children": [
  {"name": "Roads", "components": [{"type": "RoadGridGenerator", "id": "roads", "fields":
    {"columns": 3, "rows": 3, "openRows": [1], "bridges": [1]}}]},
  {"name": "Buildings", "components": [{"type": "BuildingBlockGenerator", "fields":
    {"grid": "#roads", "seed": BSEED, "skip": [[0, 0]], "neonChance": 0.5}}]},
  {"name": "Parks", "components": [{"type": "ParkGenerator", "fields":
    {"grid": "#roads", "seed": 3, "blocks": [[0, 0]]}}]},
  {"name": "Lamps", "components": [{"type": "StreetLampGenerator", "fields": {"grid": "#roads"}}]},
  {"name": "Cars", "components": [{"type": "ParkedCarGenerator", "fields":
    {"grid": "#roads", "seed": 5, "curbShare": 1}}]}
]}]})";

// Offers two kinds of city: load() builds one from scene text and hands back the result or its
// error, for tests that look at the objects; liveCity() puts the prefab into the running scene,
// for tests of the finished map.
class CityGenTest : public QuietEngineTest {
  protected:
    void SetUp() override { QuietEngineTest::SetUp(); }

    // The name given here opens the loader's error messages; the test of bad fields expects
    // "t.json: " in front.
    SceneLoad load(const std::string& text) { return SceneFile::loadString(*engine, text, "t.json"); }

    // The real city, live in the engine's scene (so that physics queries reach it).
    SceneObject* liveCity() {
        std::string error;
        SceneObject* prefab = loadPrefab(scene(), "city", error);
        // A helper that returns a value cannot use an ASSERT, so a failed load is noted here and
        // null goes back; callers have to stop on null themselves.
        EXPECT_NE(prefab, nullptr) << error;
        return prefab ? scene().instantiate(prefab) : nullptr;
    }

    // Triggers are left out because they hold nothing up and block nothing, such as the river's
    // water zone.
    static std::vector<BoxCollider*> solids(const SceneObject& root) {
        std::vector<BoxCollider*> out;
        for (BoxCollider* c : root.getComponentsInChildren<BoxCollider>(true))
            if (!c->isTrigger) out.push_back(c);
        return out;
    }
};

TEST_F(CityGenTest, TheSameSeedBuildsTheSameCityAndAnotherSeedAnother) {
    // Returns plain strings, so the snapshots can be compared after the loaded objects they
    // describe are gone. A failed load gives an empty list.
    auto build = [&](int buildingSeed) {
        SceneLoad r = load(replaced(kSmallCity, "BSEED", std::to_string(buildingSeed)));
        EXPECT_TRUE(r) << r.error;
        return r ? snapshot(*r.roots[0]) : std::vector<std::string>{};
    };
    const std::vector<std::string> a = build(8), again = build(8), other = build(9);
    // Without this floor, builds that produced next to nothing would still compare equal below.
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, other);
    // Only the buildings follow their seed: every other generator's output stays as it was.
    auto without = [](std::vector<std::string> v) {
        // rfind with position 0 looks at the start of the string alone, which makes it a prefix
        // test on the object's path.
        std::erase_if(v, [](const std::string& s) { return s.rfind("City/Buildings", 0) == 0; });
        return v;
    };
    EXPECT_EQ(without(a), without(other));
}

TEST_F(CityGenTest, EveryGeneratedObjectIsStaticAndTheStreetLampsAreTaggedSodiumLights) {
    SceneLoad r = load(replaced(kSmallCity, "BSEED", "1"));
    ASSERT_TRUE(r) << r.error;
    // The walk starts at the generators' own objects and checks what lies beneath them. City and
    // its direct children are written by hand in the scene text, so they are not required to be
    // static here.
    std::vector<const SceneObject*> todo(r.roots[0]->children().begin(), r.roots[0]->children().end());
    int lamps = 0;
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        for (const SceneObject* c : o->children()) {
            EXPECT_TRUE(c->isStatic()) << c->path();
            todo.push_back(c);
        }
    }
    for (Light* l : r.roots[0]->findChild("Lamps")->getComponentsInChildren<Light>()) {
        ++lamps;
        EXPECT_EQ(l->object()->tag(), "StreetLamp");
        EXPECT_EQ(l->type, LightType::Point);
        // Red above green above blue makes the light amber; a white or grey lamp has equal parts
        // and fails.
        EXPECT_GT(l->color.r, l->color.g);
        EXPECT_GT(l->color.g, l->color.b);
    }
    // The checks in the loop prove nothing if there are no lamps to run them on.
    EXPECT_GT(lamps, 0);
}

TEST_F(CityGenTest, ShopfrontsAreADarkFrameWithSeveralLitWindowsAndASignNotOneSlab) {
    // A shopChance of 1 is slipped in behind the neonChance entry, so that the seed does not
    // decide whether there are shops to look at.
    SceneLoad r = load(replaced(replaced(kSmallCity, "BSEED", "1"), R"("neonChance": 0.5)",
                                R"("neonChance": 0.5, "shopChance": 1)"));
    ASSERT_TRUE(r) << r.error;
    std::vector<SceneObject*> all;
    for (MeshRenderer* m : r.roots[0]->getComponentsInChildren<MeshRenderer>(true))
        all.push_back(m->object());
    // Reads the first material, so it may be asked only about objects whose renderer has one.
    auto glows = [](const SceneObject* o) {
        return o->getComponent<MeshRenderer>()->materials[0].isKeywordEnabled("_EMISSION");
    };
    int shops = 0;
    for (const SceneObject* frame : all) {
        // Picks out the frames: in ShopPane_ and ShopSign_ the fifth character is not an
        // underscore, so neither matches.
        if (frame->name().rfind("Shop_", 0) != 0) continue;
        ++shops;
        // Drops the five characters of "Shop_"; what remains links a frame to its panes and its
        // sign.
        const std::string key = frame->name().substr(5);
        EXPECT_FALSE(glows(frame)) << frame->name();
        int lit = 0, signs = 0;
        for (const SceneObject* o : all) {
            if (o->parent() != frame->parent()) continue;  // names repeat from block to block
            // The underscore after the key keeps key 1 from claiming the panes of key 12. A
            // glowing pane adds 1 and a dark one 0, so dark panes are allowed as long as two are
            // lit.
            if (o->name().rfind("ShopPane_" + key + "_", 0) == 0) lit += glows(o);
            if (o->name() == "ShopSign_" + key) {
                ++signs;
                EXPECT_TRUE(glows(o));
                EXPECT_GT(o->position().y, 2.4f) << "above the windows";
            }
        }
        EXPECT_GE(lit, 2) << frame->name();
        EXPECT_EQ(signs, 1) << frame->name();
    }
    EXPECT_GT(shops, 0);
}

TEST_F(CityGenTest, BadFieldsAreRefusedAtLoadWithTheLoadersMessage) {
    // One refused scene. The fields not mentioned keep their defaults, and some messages quote
    // these: the 8 x 8 grid and the minHeight of 8 are written in no case.
    struct Case {
        // Null when the fault lies in the road grid itself; then no second generator is added.
        const char* cls;
        const char* roads;
        // The inside of the JSON fields object, without its braces; the same goes for `roads`.
        const char* fields;
        const char* message;
    } cases[] = {
        {nullptr, R"("columns": 0)", "",
         "object 'City/Roads': component RoadGridGenerator: columns must be 1 to 64, found 0"},
        {nullptr, R"("blockSize": -4)", "",
         "object 'City/Roads': component RoadGridGenerator: blockSize must exceed twice the sidewalk by 4 m, "
         "found -4"},
        {nullptr, R"("roadWidth": 0)", "",
         "object 'City/Roads': component RoadGridGenerator: roadWidth must be greater than 0, found 0"},
        {nullptr, R"("openRows": [8])", "",
         "object 'City/Roads': component RoadGridGenerator: openRows[0] must be a block row 0 to 7, found 8"},
        {nullptr, R"("margin": -1)", "",
         "object 'City/Roads': component RoadGridGenerator: margin must not be negative, found -1"},
        {"BuildingBlockGenerator", "", R"("seed": 1)",
         "object 'City/Gen': component BuildingBlockGenerator: grid must name the city's RoadGridGenerator "
         "(\"#id\")"},
        {"BuildingBlockGenerator", "", R"("grid": "#roads", "minHeight": -1)",
         "object 'City/Gen': component BuildingBlockGenerator: minHeight must be greater than 0, found -1"},
        {"BuildingBlockGenerator", "", R"("grid": "#roads", "maxHeight": 5)",
         "object 'City/Gen': component BuildingBlockGenerator: maxHeight must be minHeight (8) to 500, found "
         "5"},
        {"BuildingBlockGenerator", "", R"("grid": "#roads", "skip": [[8, 0]])",
         "object 'City/Gen': component BuildingBlockGenerator: skip[0] must be a block [column, row] of the "
         "8 x 8 "
         "grid, found [8, 0]"},
        {"BuildingBlockGenerator", "", R"("grid": "#roads", "windowColors": [])",
         "object 'City/Gen': component BuildingBlockGenerator: windowColors must hold at least one colour"},
        {"ParkGenerator", R"("openRows": [4])", R"("grid": "#roads", "blocks": [[1, 4]])",
         "object 'City/Gen': component ParkGenerator: blocks[0] [1, 4] lies in an open row"},
        {"ParkGenerator", "", R"("grid": "#roads", "treesMin": -2)",
         "object 'City/Gen': component ParkGenerator: treesMin must be 0 to 100, found -2"},
        {"StreetLampGenerator", "", R"("grid": "#roads", "spacing": 0)",
         "object 'City/Gen': component StreetLampGenerator: spacing must be 4 or more, found 0"},
        {"StreetLampGenerator", "", R"("grid": "#roads", "keepClear": [[0, 0, -3]])",
         "object 'City/Gen': component StreetLampGenerator: keepClear[0] is [x, z, radius]: the radius must "
         "not be "
         "negative, found -3"},
        {"ParkedCarGenerator", "", R"("grid": "#roads", "size": [-1, 1.5, 4])",
         "object 'City/Gen': component ParkedCarGenerator: size must be positive in every component, found "
         "[-1, 1.5, "
         "4]"},
        {"ParkedCarGenerator", "", R"("grid": "#roads", "size": [3, 1.5, 4])",
         "object 'City/Gen': component ParkedCarGenerator: size: cars 3 m wide do not fit the 2.5 m parking "
         "strip"},
        {"ParkedCarGenerator", "", R"("grid": "#roads", "colors": [])",
         "object 'City/Gen': component ParkedCarGenerator: colors must hold at least one colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The text is left open after the Roads object, so that a generator can follow it in
        // City's list of children.
        std::string text = R"({"objects": [{"name": "City", "children": [{"name": "Roads", "components":
            [{"type": "RoadGridGenerator", "id": "roads", "fields": {ROADS}}]})";
        // The search respects case, so the object name "Roads" and the id "roads" stay untouched.
        text = replaced(text, "ROADS", c.roads);
        // Doubled braces are literal ones to fmt; the single pairs take the class name and its
        // fields.
        if (c.cls)
            text += fmt::format(R"(, {{"name": "Gen", "components": [{{"type": "{}", "fields": {{{}}}}}]}})",
                                c.cls, c.fields);
        // Closes, in this order, City's children, City, the list of objects and the document.
        text += "]}]}";
        SceneLoad r = load(text);
        EXPECT_FALSE(r);
        // The whole message is compared, so a change to its wording, to the object path or to a
        // quoted default has to be made in the table too.
        EXPECT_EQ(r.error, std::string("t.json: ") + c.message);
    }
}

TEST_F(CityGenTest, NothingSolidStandsOnTheLanesOfTheCity) {
    SceneObject* city = liveCity();
    ASSERT_NE(city, nullptr);
    // Every lane of every road that exists, junctions included, from just above the road to 4 m.
    std::vector<Box> lanes;
    for (int i = 0; i < kLines; ++i) {
        float x = lineAt(i);
        // Avenues are cut into one box per block so that the river row can be left out where there
        // is no bridge. A box reaches 4.5 m to either side and so covers both lanes; the 7 - 4.5 =
        // 2.5 m beyond it is the parking strip, where cars may stand. The bottom at 0.02 m keeps
        // the road surface at height 0 from counting as an obstacle.
        for (int k = 0; k + 1 < kLines; ++k)
            if (k != 4 || bridged(i))
                lanes.push_back({{x - kLane, 0.02f, lineAt(k)}, {x + kLane, 4, lineAt(k + 1)}});
        float z = lineAt(i);
        // Streets run the full width of the city in one piece, since none of them crosses the
        // river.
        lanes.push_back({{lineAt(0), 0.02f, z - kLane}, {lineAt(kLines - 1), 4, z + kLane}});
    }
    // The hospital's bay, from the curb to the canopy, between its pillars and under the canopy.
    lanes.push_back({{88.5f, 0.02f, -174}, {105.5f, 4.4f, -147}});
    std::vector<BoxCollider*> all = solids(*city);
    // Guards against a pass by default: a city without colliders would have clear lanes as well.
    ASSERT_GT(all.size(), 300u);
    for (BoxCollider* c : all) {
        Box b = worldBox(*c);
        for (const Box& lane : lanes)
            EXPECT_FALSE(b.overlaps(lane))
                << c->object()->path() << " stands on a lane near (" << lane.lo.x << ", " << lane.lo.z << ")";
    }
}

TEST_F(CityGenTest, TheGroundCarriesEveryRoadAndSidewalkAtRoadLevelWithNoHole) {
    SceneObject* city = liveCity();
    ASSERT_NE(city, nullptr);
    frames(1);
    // Samples across each road (its lanes; parked cars stand on the strips beside them) and its
    // sidewalks, every 2 m along it; over the river only the bridges' decks.
    std::vector<Vec3> points;
    // One index serves an avenue and a street at once: the loops below add points along x =
    // lineAt(i) and along z = lineAt(i).
    for (int i = 0; i < kLines; ++i) {
        for (float t = lineAt(0) - kHalfRoad; t <= lineAt(kLines - 1) + kHalfRoad; t += 2) {
            // The banks lie at z 10 and 60, the outer edges of the sidewalks along the streets at
            // 0 and 70.
            const bool river = t > 10 && t < 60;
            for (float off : {-9.5f, -4.5f, 0.0f, 4.5f, 9.5f}) {
                // On a bridge the offsets of 9.5 m are dropped and the lanes and the centre line
                // stay. Without a bridge the avenue has no ground to look for over the river.
                if (!river || (bridged(i) && std::abs(off) < 9)) points.push_back({lineAt(i) + off, 0, t});
                // Needs no river test: the streets beside the water are at z 0 and 70, and with
                // offsets up to 9.5 m their samples reach 9.5 and 60.5, still on the banks.
                points.push_back({t, 0, lineAt(i) + off});
            }
        }
        // Closely where the bridges meet the banks: a joint narrower than the step above would hide.
        if (bridged(i))
            for (float t = 8; t <= 12; t += 0.1f)
                for (float off : {-4.5f, 0.0f, 4.5f}) {
                    points.push_back({lineAt(i) + off, 0, t});
                    // Mirrors the sample to the other bank: t from 8 to 12 becomes z from 62 down
                    // to 58.
                    points.push_back({lineAt(i) + off, 0, 70 - t});
                }
    }
    int checked = 0;
    for (Vec3 p : points) {
        RaycastHit hit;
        // The ray starts 5 m up and reaches 15 m below the road. Under a gap in a bridge it can
        // therefore still hit the river bed, and then the height check below is what fails. The
        // first miss ends the test, which spares thousands of repeated messages.
        ASSERT_TRUE(Physics::raycast(p + Vec3{0, 5, 0}, {0, -1, 0}, 20, &hit))
            << "no ground under (" << p.x << ", " << p.z << ")";
        // Sidewalks have to lie at height 0 like the road, with no step at the kerb. An object
        // standing over the sample is hit first and fails here under its own name.
        ASSERT_NEAR(hit.point.y, 0, 1e-3f) << hit.object->path() << " at (" << p.x << ", " << p.z << ")";
        ++checked;
    }
    // The streets alone give 9 lines x 288 steps x 5 offsets = 12960 samples, so this catches
    // loops that have stopped covering the city, not small changes of the map.
    EXPECT_GT(checked, 5000);
}

TEST_F(CityGenTest, BuildingsWallsAndTheWaterAreWhereTheMapSays) {
    SceneObject* city = liveCity();
    ASSERT_NE(city, nullptr);
    std::vector<BoxCollider*> all = solids(*city);
    // Works on the enclosing boxes from worldBox(), with 1 mm of tolerance, and needs no physics
    // query. Triggers are not in the list, so a point in the water zone alone is not solid.
    auto solidAt = [&](Vec3 p) {
        return std::any_of(all.begin(), all.end(), [&](BoxCollider* c) { return worldBox(*c).contains(p); });
    };
    // Every lit facade is a solid of its own size.
    int facades = 0;
    for (MeshRenderer* r : city->getComponentsInChildren<MeshRenderer>(true)) {
        if (r->materials.empty() || r->materials[0].texture != "windows") continue;
        ++facades;
        auto* c = r->object()->getComponent<BoxCollider>();
        ASSERT_NE(c, nullptr) << r->object()->path();
        EXPECT_FALSE(c->isTrigger);
        // The collider's size is in the object's own units and the scale is applied on top, as in
        // worldBox(). A size of 1 on every axis thus leaves the facade's measures to the object's
        // scale.
        EXPECT_EQ(Vec3(c->size), Vec3::one()) << r->object()->path();
    }
    EXPECT_GT(facades, 100);
    // The boundary wall all round, 1 m and 10 m up; and the river bed under the water.
    for (float t = -290; t <= 290; t += 10) {
        for (float y : {1.0f, 10.0f}) {
            // The outermost sidewalks end at 280 + 10 = 290, so these points lie 0.4 m beyond
            // them, inside the wall.
            EXPECT_TRUE(solidAt({t, y, 290.4f}) && solidAt({t, y, -290.4f})) << "x " << t;
            EXPECT_TRUE(solidAt({290.4f, y, t}) && solidAt({-290.4f, y, t})) << "z " << t;
        }
        EXPECT_TRUE(solidAt({t, -6.5f, 35})) << "river bed at x " << t;
    }
    // The water zone: a trigger over the water, under the bridge decks.
    SceneObject* zone = city->findDescendant("RiverWaterZone");
    ASSERT_NE(zone, nullptr);
    auto* water = zone->getComponent<BoxCollider>();
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->isTrigger);
    Box w = worldBox(*water);
    // Three points hold the zone to a least size, nearly from end to end and bank to bank; the two
    // height checks hold it from outside. Together they put its top between -3 and -1.5 and its
    // bottom between -6 and -5.5.
    EXPECT_TRUE(w.contains({-285, -3, 11}) && w.contains({285, -3, 59}) && w.contains({0, -5.5f, 35}));
    EXPECT_LT(w.hi.y, -1.5f);
    EXPECT_GE(w.lo.y, -6.0f);
    // The landmarks the level designer places zones by.
    auto expectAt = [&](const char* name, Vec3 want) {
        SceneObject* o = city->findDescendant(name);
        // An ASSERT in a lambda leaves the lambda, not the test, so the other landmarks are still
        // checked when one is missing.
        ASSERT_NE(o, nullptr) << name;
        Vec3 p = o->position();
        EXPECT_LT(distance(p, want), 1e-3f) << name << " is at " << p.x << ", " << p.y << ", " << p.z;
    };
    expectAt("EntranceBay", {97, 0, -160});
    expectAt("HelipadTarget", {122.5f, 9.16f, -189.5f});
    // The target has to rest on something: 0.26 m below its height of 9.16 there is a solid.
    EXPECT_TRUE(solidAt({122.5f, 8.9f, -189.5f}));
    expectAt("TowerEntrance", {-105, 0, 165});
    // Ten metres in from the entrance the tower is still solid at a height of 105 m.
    EXPECT_TRUE(solidAt({-105, 105, 175}));
    // Nothing of the city ever moves: all of it is drawn instanced.
    std::vector<const SceneObject*> todo{city};
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        // Here the root and its direct children count too, unlike in the test of the small city.
        EXPECT_TRUE(o->isStatic()) << o->path();
        todo.insert(todo.end(), o->children().begin(), o->children().end());
    }
    // Each pick-up spot's kerb lies in a parking strip with no parked car within 10 m.
    SceneObject* spots = city->findChild("PickupSpots");
    ASSERT_NE(spots, nullptr);
    // The number is fixed, so adding or removing a spot in the prefab means changing it here.
    EXPECT_EQ(spots->childCount(), 11);
    std::vector<BoxCollider*> cars = city->findChild("ParkedCars")->getComponentsInChildren<BoxCollider>();
    for (SceneObject* s : spots->children()) {
        Vec3 k = s->findChild("Kerb")->position();
        EXPECT_FLOAT_EQ(k.y, 0);
        // Looks 1 m above the kerb, clear of the ground, which is itself solid at height 0.
        EXPECT_FALSE(solidAt(k + Vec3{0, 1, 0})) << s->name();
        for (BoxCollider* car : cars)
            EXPECT_GT(distance(car->object()->position(), k), 10)
                << s->name() << " " << car->object()->name();
    }
}

// Draws a fixed number, to pin down where a draw lands in an integer range.
class FixedDraw : public GeneratorContext {
  public:
    uint32_t draw = 0;
    // Hands out the same number however often it is asked, so a result depends on the range and
    // `draw` alone.
    uint32_t randomU32() override { return draw; }
    // The object functions are here to complete the interface; drawing from a range needs no
    // objects.
    SceneObject* create(std::string, SceneObject*) override { return nullptr; }
    SceneObject* copy(const SceneObject&, SceneObject*) override { return nullptr; }
    SceneObject* findTemplate(std::string_view) const override { return nullptr; }
    // Declared not to return, so it has to throw rather than record the message and carry on.
    [[noreturn]] void fail(const std::string& message) override { throw std::runtime_error(message); }
};

TEST(GeneratorContextTest, IntegerRangeHoldsForAnyTwoInts) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    struct Case {
        int from, to;
        uint32_t draw;
        int want;
    };
    // The upper end is excluded: 23 % 10 = 3 from 0. An empty or reversed range gives its lower
    // argument, with no division by a span of 0. From lo to hi the span is 4294967295, too large
    // for an int: the draw 4294967294 stays as it is and lands on hi - 1, while 4294967295 wraps
    // to 0 and lands on lo.
    const Case cases[] = {
        {0, 10, 23, 3},
        {5, 5, 7, 5},
        {5, 2, 7, 5},
        {lo, hi, 0xFFFFFFFEu, hi - 1},
        {lo, hi, 0xFFFFFFFFu, lo},
        {-3, hi, 0xFFFFFFFFu, 2147483642},  // 4294967295 % 2147483650 = 2147483645, from -3
    };
    FixedDraw ctx;
    for (const Case& c : cases) {
        ctx.draw = c.draw;
        EXPECT_EQ(ctx.randomRange(c.from, c.to), c.want) << c.from << ".." << c.to << " draw " << c.draw;
    }
}

// Generated cities and the game's draws are seeded splitmix64: a changed generator would move every
// building of every saved seed. The first outputs of state 0 are the published reference values.
TEST(SplitMix64Test, GivesTheReferenceSequence) {
    // The three calls share one state and must stay in this order. nextU32() moves the state on
    // like next() and gives the upper half of the third 64-bit output.
    SplitMix64 g(0);
    EXPECT_EQ(g.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(g.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(g.nextU32(), 0x06C45D18u);
}

}  // namespace
}  // namespace nr::test
