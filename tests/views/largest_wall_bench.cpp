// Times the largest wall the files take on each processor model: 32 x 32
// screens of kMaxScreenSide a side, every screen an output, one window
// full screen over the whole wall. Per model, medians of 5 runs: the plan
// and the processor file opened (read back from the files this run wrote),
// the wall view shown and painted in a 1600 x 900 view (the 8-part overlay
// queries included), the plan applied and both files saved; then the
// process's peak memory so far.
//
//   views_largest_wall_bench [WIDTHxHEIGHT] [MODEL...]
//
// WIDTHxHEIGHT sizes the screens instead (a small wall for comparison, or
// the largest that an output still shows in tiles, 7681x19440); give one
// model a process to read its own peak memory.
#include <QApplication>
#include <QPainter>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/model_table.h"
#include "model/processor.h"
#include "model/wall_limits.h"
#include "plan/plan.h"
#include "plan/plan_context.h"
#include "plan/plan_file.h"
#include "tests/builder/apply_test_support.h"
#include "tests/views/button_images.h"
#include "views/multi_screen_view.h"

namespace {

constexpr int kRuns = 5;
constexpr int32_t kSide = kMaxWallGridSide;
Size gScreen{kMaxScreenSide, kMaxScreenSide};
constexpr uint32_t kSource = 100;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Step>
double TimeMs(Step step)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(ms);
}

// The output of wall cell n: four to an output board, the boards of the
// model's own output numbering.
uint32_t OutputOf(const ModelRow& row, int n)
{
    const uint32_t firstBoard = row.family == ModelFamily::kEightPart ? uint32_t(100 + row.outputSlotBase) : 10;
    return (firstBoard + uint32_t(n / 4)) * 100 + uint32_t(n % 4);
}

// Every screen an output, all gScreen, one source.
void BuildWall(ApplyFixture& f, const ModelRow& row)
{
    CQelProcessor& p = *f.processor;
    p.SetOutputResolution(gScreen.cx, gScreen.cy, 60);
    const uint32_t inputBoard = row.outputPath == OutputPath::kInputSide ? 0 : 1;
    f.AddBoard(inputBoard, 1, 4);
    f.AddSource(inputBoard * 100 + kSource % 100, inputBoard);
    CQelProcessor::Wall wall;
    wall.rows = kSide;
    wall.cols = kSide;
    if (CQelProcessor::HasCellSizes(row.code)) {
        wall.rowHeights.assign(size_t(kSide), gScreen.cy);
        wall.colWidths.assign(size_t(kSide), gScreen.cx);
    }
    for (int n = 0; n < kSide * kSide; ++n) {
        const uint32_t output = OutputOf(row, n);
        if (!p.GetBoard(output / 100))
            f.AddBoard(output / 100, row.family == ModelFamily::kEightPart ? 12 : 21, 4);
        f.AddOutput(output);
        wall.cells[{n / kSide, n % kSide}] = int32_t(output);
    }
    p.SetWall(wall);
}

std::shared_ptr<CQelPlan> MakeWallPlan(const ModelRow& row, uint32_t source)
{
    auto plan = std::make_shared<CQelPlan>();
    plan->SetName("largest" + std::to_string(row.code));
    plan->SetGrid(kSide, kSide);
    plan->SetResolution({gScreen.cx, gScreen.cy, 60});
    if (CQelProcessor::HasCellSizes(row.code)) {
        plan->SetType(kPlanSizedGrid);
        plan->SetRowHeights(std::vector<int32_t>(size_t(kSide), gScreen.cy));
        plan->SetColumnWidths(std::vector<int32_t>(size_t(kSide), gScreen.cx));
    }
    auto window = std::make_shared<CQelWindow>();
    window->processor = 1;
    window->sigsrc = int32_t(source);
    window->rect = plan->GetPixelRect();
    window->fullscreen = true;
    window->scaled = true;
    plan->AddWindow(window, CurrentPlanSelection());
    return plan;
}

struct Figures {
    double open = 0, paint = 0, apply = 0, save = 0;
    size_t lines = 0;
};

bool TimeModel(const ModelRow& row, Figures& out)
{
    ApplyFixture f(row.code);
    BuildWall(f, row);
    const uint32_t source = row.outputPath == OutputPath::kInputSide ? kSource % 100 : kSource;
    const std::string pro = CQelProcessor::ProFilePath();
    const auto written = MakeWallPlan(row, source);
    std::string error;
    if (!SavePlanFiles(*written, error) || !f.processor->SavePro()) {
        std::fprintf(stderr, "model %d: the files were not written: %s\n", row.code, error.c_str());
        return false;
    }

    std::shared_ptr<CQelPlan> plan;
    out.open = TimeMs([&] {
        plan = std::make_shared<CQelPlan>();
        plan->SetName(written->GetName());
        std::string reason;
        if (!f.processor->LoadPro(pro) || !LoadPlanFiles(written->GetName(), *plan, reason))
            std::fprintf(stderr, "model %d: not opened: %s\n", row.code, reason.c_str());
    });

    // A new view each time: nothing of an earlier paint is kept.
    out.paint = TimeMs([&] {
        CMultiScreenView view;
        view.resize(1600, 900);
        view.show();
        view.SetPlan(plan);
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        view.OnDraw(p);
    });

    out.apply = TimeMs([&] {
        f.recorder.Clear();
        plan->Apply(0, nullptr);
    });
    out.lines = f.recorder.Pushes().size();

    out.save = TimeMs([&] {
        std::string reason;
        if (!SavePlanFiles(*plan, reason) || !f.processor->SavePro())
            std::fprintf(stderr, "model %d: not saved: %s\n", row.code, reason.c_str());
    });
    return plan->GetWindowCount() == 1;
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = StartBenchApp(argc, argv);
    if (!app)
        return 1;
    std::vector<int32_t> models;
    for (int i = 1; i < argc; ++i)
        if (Size size; std::sscanf(argv[i], "%dx%d", &size.cx, &size.cy) == 2)
            gScreen = size;
        else
            models.push_back(std::atoi(argv[i]));
    if (models.empty())
        for (const ModelRow& row : ModelRows())
            models.push_back(row.code);

    bool ok = true;
    for (int32_t code : models) {
        const ModelRow* row = FindModelRow(code);
        if (!row)
            return 2;
        Figures figures;
        ok = TimeModel(*row, figures) && ok;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("model %2d, %d x %d screens of %d x %d: open %.2f ms, paint %.2f ms, apply %.2f ms (%zu commands "
                    "queued), save %.2f ms; peak memory %ld MB\n",
                    code, kSide, kSide, gScreen.cx, gScreen.cy, figures.open, figures.paint, figures.apply,
                    figures.lines, figures.save, usage.ru_maxrss / 1024);
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
