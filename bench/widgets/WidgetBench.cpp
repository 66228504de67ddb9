// What one user action costs in the configurator's controls, from the injected input event to
// the presented frame: a pointer move across the colour selector (the selector, the slider and
// the well repainted), a wheel step through a long list, and a colour button taking a new
// colour. On the headless display, whose
// present costs nothing, so only our side counts.
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CColorBtn.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/GTColorSliderWnd.h"
#include "skin/widgets/GTColorWellWnd.h"
#include "skin/widgets/SkinBitmapResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace lumetta;
using gfx::Rect;

class Page : public ui::Window {
protected:
    void paint(gfx::Painter& p) override { p.fill(clientRect(), 0x303030); }
};

struct Stage {
    display::HeadlessDisplay* display = nullptr;
    std::unique_ptr<ui::Desktop> desktop;
    Page page;

    explicit Stage(gfx::Size size) {
        display::HeadlessDisplay::Options options;
        options.screen = {size.width + 100, size.height + 100};
        auto backend = std::make_unique<display::HeadlessDisplay>(options);
        display = backend.get();
        desktop = std::make_unique<ui::Desktop>(std::move(backend));
        ui::CreateParams params;
        params.rect = {0, 0, size.width, size.height};
        params.visible = true;
        page.create(params);
        desktop->processPending();
    }
    ~Stage() { page.destroyWindow(); }
};

// The LED page's colour panel at the largest skin size: a 480 x 480 hue field, its slider and
// well. Each iteration moves the pointer one pixel along a diagonal of the field while dragging.
void BM_ColorSelectorDrag(benchmark::State& state) {
    Stage stage({2500, 1563});
    GTColorSelectorWnd selector;
    GTColorSliderWnd slider;
    GTColorWellWnd well;
    selector.Create(Rect::fromSize(100, 100, 486, 486), stage.page);
    slider.Create(Rect::fromSize(100, 620, 486, 40), stage.page);
    well.Create(Rect::fromSize(620, 100, 160, 90), stage.page);
    selector.LinkSlider(&slider);
    selector.LinkWell(&well);
    slider.LinkSelector(&selector);
    selector.SetMode(3, 1000, 1000);
    slider.SetMode(3);
    slider.SetValue(2000);
    stage.desktop->processPending();
    const display::NativeWindowId native = stage.page.nativeWindow();
    stage.display->press(native, {110, 110}, display::MouseButton::Left);
    stage.desktop->processPending();
    int step = 0;
    for (auto _ : state) {
        const int d = 10 + (step++ % 460);
        stage.display->move(native, {100 + d, 100 + d});
        stage.desktop->processPending();
    }
    stage.display->release(native, {110, 110}, display::MouseButton::Left);
    stage.desktop->processPending();
}
BENCHMARK(BM_ColorSelectorDrag)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

gfx::Surface rows(int w, int h, std::uint8_t tint) {
    gfx::Surface s(w, h);
    s.fill(gfx::makePixel(255, tint, tint, tint));
    return s;
}

// A list of 200 items, 12 rows of the largest size shown; each iteration is one wheel notch
// (down, then back up at the end) repainted and presented.
void BM_ListWheelStep(benchmark::State& state) {
    Stage stage({1200, 900});
    gfx::Surface grid(9 * 36, 3 * 36);
    grid.fill(0xFF808080);
    RegisterSkinBitmapResource(131, std::move(grid));
    const int rowHeight = 52;
    std::array<gfx::Surface, 4> pictures{
        rows(420, rowHeight * 12, 40), rows(420, rowHeight * 12, 80),
        rows(420, rowHeight * 12, 120), rows(420, rowHeight * 12, 60)};
    CBtnMenu menu(&stage.page);
    menu.SetPictures({&pictures[0], &pictures[1], &pictures[2], &pictures[3]},
                     {0, 0, 420, rowHeight * 12});
    menu.visibleRows = 12;
    menu.rowHeight = rowHeight;
    menu.x = 40;
    menu.y = 40;
    for (int i = 0; i < 200; ++i) {
        menu.AddItem(u"Effect number " + std::u16string(1, char16_t(u'A' + i % 26)), i);
    }
    menu.Create(129, &stage.page);
    stage.desktop->processPending();
    const display::NativeWindowId native = stage.page.nativeWindow();
    const gfx::Point over{100, 100};
    stage.display->move(native, over);
    stage.desktop->processPending();
    int direction = -1;
    for (auto _ : state) {
        if (menu.TopIndex() == 200 - 12) {
            direction = 1;
        } else if (menu.TopIndex() == 0) {
            direction = -1;
        }
        stage.display->wheel(native, over, direction);
        stage.desktop->processPending();
    }
    state.counters["top"] = menu.TopIndex();
}
BENCHMARK(BM_ListWheelStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A colour button of the largest size taking a new colour (the preview does this for every key
// on each colour-cycle tick): the swatch coloured from its shape, repainted and presented.
void BM_SetSwatchColor(benchmark::State& state) {
    Stage stage({400, 200});
    const gfx::Size size{96, 64};
    gfx::Surface shape(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Coverage falling off towards the edges, as a rounded swatch's is.
            const int edge = std::min({x, y, size.width - 1 - x, size.height - 1 - y});
            const auto c = std::uint8_t(std::min(255, edge * 32));
            shape.setPixel(x, y, gfx::makePixel(255, c, c, c));
        }
    }
    CColorBtn button;
    button.Create(stage.page, Rect::fromSize(40, 40, size.width, size.height));
    button.SetLookPicture(CBitmapBtn::Look::Normal, rows(size.width, size.height, 50));
    button.SetSwatch(shape, shape.bounds(), 0, 0);
    stage.desktop->processPending();
    std::uint8_t step = 0;
    for (auto _ : state) {
        ++step;
        button.SetSwatchColor(step, std::uint8_t(255 - step), 128);
        stage.desktop->processPending();
    }
}
BENCHMARK(BM_SetSwatchColor)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
