/*
 * Lays out one frame's 2D overlay through the painter and hands the finished batch to the
 * renderer. Paint order is drawing order: the map's window goes in first, beneath everything, then
 * the canvases in sorted order with the focus already set, then the immediate-mode GUI. A cut in
 * the batch marks where the GUI's commands start, so that the renderer can keep what lies before
 * it from one frame to the next.
 */
#include "platform/render/OverlayPass.h"

#include "platform/Engine.h"
#include "platform/look/MiniMapView.h"
#include "platform/render/MiniMapPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCache.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasHitTest.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiNavigator.h"

#include <algorithm>
#include <vector>

namespace nr::render {

void OverlayPass::draw(Engine& engine, const SceneCache& active, const SceneCache& persistent,
                       const MiniMapPass& minimap, const MiniMapRequest* map, int w, int h,
                       RenderStats& stats) {
    overlay_.begin();
    UiPainter& p = overlay_.painter();
    const Vec2 screen{float(w), float(h)};
    const Gui& gui = engine.gui();
    const Vec2 guiScreen{float(gui.screenWidth()), float(gui.screenHeight())};

    std::vector<const Canvas*> canvases;
    for (const SceneCache* cache : {&active, &persistent})
        for (const Canvas* c : cache->canvases)
            if (!c->destroyed() && c->running()) canvases.push_back(c);
    sortForDrawing(canvases);

    // The mini-map picture, unless a canvas shows it in an image of its own.
    float uv[8];
    // uv has no value until window() succeeds, so it is passed on only when shown is true.
    const bool shown = map && minimap.window(*map, uv);
    p.setMapWindow(shown ? uv : nullptr);
    if (shown) {
        bool byCanvas = false;
        for (const Canvas* c : canvases)
            for (const Image* img : c->object()->getComponentsInChildren<Image>())
                if (img->sprite == "minimap" && img->running()) byCanvas = true;
        // The GUI's size divides below, so a GUI without a size gets no map.
        if (!byCanvas && guiScreen.x > 0 && guiScreen.y > 0) {
            // A negative position counts from the far edge: in a GUI 1600 wide, x = -200 becomes
            // 1400, and in a window 3200 wide the scale of 2 puts it at pixel 2800.
            const float gx =
                map->screenPosition.x < 0 ? guiScreen.x + map->screenPosition.x : map->screenPosition.x;
            const float gy =
                map->screenPosition.y < 0 ? guiScreen.y + map->screenPosition.y : map->screenPosition.y;
            const float sx = screen.x / guiScreen.x, sy = screen.y / guiScreen.y;
            p.minimap({gx * sx, gy * sy, map->screenSize * sx, map->screenSize * sy});
        }
    }
    p.setFocus(UiNavigator::focused());
    for (const Canvas* c : canvases) p.canvas(*c, screen);
    // The immediate-mode GUI is drawn again every frame: over the canvases' kept layer, not in it.
    const size_t live = overlay_.batch().cut();
    if (!guiElsewhere_) p.gui(gui.lastFrame(), guiScreen, screen);
    stats.drawCalls += overlay_.draw(w, h, minimap.texture(), live);
    stats.triangles += int(overlay_.triangles());
}

}  // namespace nr::render
