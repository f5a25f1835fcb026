#include "Recognition/Ordivo/VerScanner.h"

#include "Recognition/Ordivo/Image.h"

#include <algorithm>
#include <iterator>

namespace ordivo {

namespace {

// Ink is 170 or darker.
constexpr unsigned char kInkLimit = 170;

bool StartsBefore(const VerRun& a, const VerRun& b)
{
    return a.first < b.first;
}

// Whether the run of column x touches one of the object's runs in column
// x − 1, diagonal contact included.
bool Touches(const VerObject& object, int x, VerRun run)
{
    const auto column = object.columns.find(x - 1);
    if (column == object.columns.end())
        return false;
    return std::any_of(column->second.begin(), column->second.end(), [&](const VerRun& r) {
        return r.last >= run.first - 1 && run.last >= r.first - 1;
    });
}

void AddRun(VerObject& object, int x, VerRun run)
{
    std::vector<VerRun>& runs = object.columns[x];
    runs.insert(std::upper_bound(runs.begin(), runs.end(), run, StartsBefore), run);
}

// Column by column; on equal first rows the taker's run comes first.
void Absorb(VerObject& taker, const VerObject& other)
{
    for (const auto& [x, theirs] : other.columns) {
        std::vector<VerRun>& ours = taker.columns[x];
        std::vector<VerRun> merged;
        merged.reserve(ours.size() + theirs.size());
        std::merge(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(merged), StartsBefore);
        ours = std::move(merged);
    }
}

} // namespace

VerScanner::VerScanner(std::shared_ptr<Image> page, const tv::TBox& requested)
    : RecogTask(std::move(page)), region(requested)
{
    const int width = image ? static_cast<int>(image->width()) : 0;
    const int height = image ? static_cast<int>(image->height()) : 0;
    if (region == tv::TBox{})
        region = tv::TBox{0, 0, width, height};
    // Only pixels of the image are read.
    const int left = std::clamp(region.x, 0, width);
    const int top = std::clamp(region.y, 0, height);
    const int right = std::clamp(region.x + region.width, 0, width);
    const int bottom = std::clamp(region.y + region.height, 0, height);
    region = tv::TBox{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool VerScanner::Run()
{
    columnRuns.clear();
    objects = std::make_unique<ObjectList>();
    CollectRuns();
    LinkRuns();
    return true;
}

// Each maximal vertical stretch of ink of a column becomes a run, top to bottom.
void VerScanner::CollectRuns()
{
    columnRuns.resize(region.x + region.width);
    const int end = region.y + region.height;
    for (int x = region.x; x < region.x + region.width; ++x) {
        std::vector<VerRun>& runs = columnRuns[x];
        int start = -1;
        for (int y = region.y; y < end; ++y) {
            const bool ink = (*image)(x, y) <= kInkLimit;
            if (ink && start < 0) {
                start = y;
            } else if (!ink && start >= 0) {
                runs.push_back({start, y - 1});
                start = -1;
            }
        }
        if (start >= 0)
            runs.push_back({start, end - 1});
    }
}

// Links the runs of each column to the objects of the column before; an
// object that a column does not touch is finished.
void VerScanner::LinkRuns()
{
    struct Active {
        std::shared_ptr<VerObject> object;
        bool touched;
    };
    std::vector<Active> active;
    ObjectList started;
    for (int x = 0; x < static_cast<int>(columnRuns.size()); ++x) {
        for (const VerRun& run : columnRuns[x]) {
            // The first touching object takes the run, later ones merge into it.
            Active* taker = nullptr;
            for (auto it = active.begin(); it != active.end();) {
                if (!Touches(*it->object, x, run)) {
                    ++it;
                } else if (!taker) {
                    AddRun(*it->object, x, run);
                    it->touched = true;
                    taker = &*it;
                    ++it;
                } else {
                    Absorb(*taker->object, *it->object);
                    it = active.erase(it);
                }
            }
            if (!taker) {
                auto object = std::make_shared<VerObject>();
                AddRun(*object, x, run);
                started.push_back(std::move(object));
            }
        }
        for (auto it = active.rbegin(); it != active.rend(); ++it)
            if (!it->touched)
                objects->push_back(it->object);
        std::erase_if(active, [](const Active& entry) { return !entry.touched; });
        for (Active& entry : active)
            entry.touched = false;
        for (std::shared_ptr<VerObject>& object : started)
            active.push_back({std::move(object), false});
        started.clear();
    }
    for (auto it = active.rbegin(); it != active.rend(); ++it)
        objects->push_back(it->object);
}

} // namespace ordivo
