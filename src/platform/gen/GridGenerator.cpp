/*
 * Fills a rows by columns grid with children of the generator's object, either template copies or
 * plain objects scaled to size. validate() checks the numbers, while the template name is looked
 * up in generate(), where there is a context to search.
 */
#include "platform/gen/GridGenerator.h"

#include "platform/scene/ClassBuilder.h"

#include <fmt/format.h>

namespace nr {

namespace {
constexpr int kMaxCells = 1000;
}

// Zero rows or columns pass and simply produce no cells. Size matters only without a template,
// since copies are not rescaled.
std::string GridGenerator::validate() const {
    if (rows < 0 || rows > kMaxCells) return fmt::format("rows must be 0 to {}, found {}", kMaxCells, rows);
    if (columns < 0 || columns > kMaxCells)
        return fmt::format("columns must be 0 to {}, found {}", kMaxCells, columns);
    if (spacing < 0) return fmt::format("spacing must not be negative, found {}", spacing);
    if (jitter < 0) return fmt::format("jitter must not be negative, found {}", jitter);
    if (cell.empty() && (size.x <= 0 || size.y <= 0 || size.z <= 0)) return "size must be positive";
    return {};
}

void GridGenerator::generate(SceneObject& self, GeneratorContext& ctx) {
    const SceneObject* original = nullptr;
    if (!cell.empty()) {
        original = ctx.findTemplate(cell);
        if (!original) ctx.fail(fmt::format("no template named \"{}\"", cell));
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            SceneObject* o = original ? ctx.copy(*original, &self) : ctx.create({}, &self);
            o->setName(fmt::format("Cell_{}_{}", r, c));
            // The grid starts at the parent's origin and is not centred: with spacing 2, row 1,
            // column 3 lands at (6, 0, 2).
            Vec3 p{float(c) * spacing, 0, float(r) * spacing};
            // Without jitter no random numbers are drawn. With it, x and z are offset
            // independently, so a cell can move further than jitter along the diagonal.
            if (jitter > 0) {
                p.x += ctx.randomRange(-jitter, jitter);
                p.z += ctx.randomRange(-jitter, jitter);
            }
            o->setLocalPosition(p);
            if (!original) o->setLocalScale(size);
        }
    }
}

}  // namespace nr

using nr::GridGenerator;

NR_REGISTER(GridGenerator, c) {
    c.base<nr::Generator>();
    c.field("rows", &GridGenerator::rows);
    c.field("columns", &GridGenerator::columns);
    c.field("spacing", &GridGenerator::spacing);
    c.field("cell", &GridGenerator::cell);
    c.field("size", &GridGenerator::size);
    c.field("jitter", &GridGenerator::jitter);
}
