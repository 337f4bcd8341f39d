/*
 * Places up to `count` cars on the road grid in a single pass. Usable templates are gathered
 * first; then each copy is given the grid, asks its own TrafficDriver for a free lane and takes a
 * random colour. After that the drivers move the cars.
 */
#include "transform/TrafficSpawner.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/look/MeshRenderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "transform/TrafficDriver.h"

namespace nr {

void TrafficSpawner::start() {
    if (!required(grid, *this, "grid")) return;
    std::vector<SceneObject*> templates;
    for (int i = 0; i < int(cars.size()); ++i)
        if (SceneObject* t = elementAt(cars, i, *this, "cars")) templates.push_back(t);
    if (templates.empty()) return;
    Engine& e = Engine::current();
    for (int n = 0; n < count; ++n) {
        // Templates take turns by remainder: with 3 of them, the copy for n = 4 uses template 1.
        SceneObject* car = instantiate(templates[size_t(n) % templates.size()], object());
        auto* driver = car->getComponent<TrafficDriver>();
        if (!driver) {
            logError("{}: the car template {} carries no TrafficDriver", describe(*this), car->name());
            destroy(car);
            return;
        }
        driver->grid = grid;
        // Otherwise the driver would pick another random lane when it first runs and lose the spot
        // found below.
        driver->randomStart = false;
        if (!driver->placeRandom(keepClear, spacing)) {
            // One failed search ends the whole fill, so fewer than `count` cars may result; those
            // already placed stay.
            destroy(car);
            break;
        }
        if (!colors.empty())
            if (auto* look = car->getComponentInChildren<MeshRenderer>(true))
                look->materialAt(0).color = colors[size_t(e.randomRange(0, int(colors.size())))];
    }
}

}  // namespace nr

using nr::TrafficSpawner;

NR_REGISTER(TrafficSpawner, c) {
    c.field("cars", &TrafficSpawner::cars);
    c.field("count", &TrafficSpawner::count);
    c.field("grid", &TrafficSpawner::grid);
    c.field("colors", &TrafficSpawner::colors);
    c.field("keepClear", &TrafficSpawner::keepClear);
    c.field("spacing", &TrafficSpawner::spacing);
}
