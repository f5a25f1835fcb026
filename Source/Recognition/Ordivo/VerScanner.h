#pragma once
// Splits a region of the page into its 8-connected ink objects: reads it
// column by column, collects the vertical runs of ink and links the runs of
// neighbouring columns.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/RecogTask.h"
#include "Recognition/Ordivo/VerObject.h"

#include <memory>
#include <vector>

namespace ordivo {

class VerScanner : public RecogTask {
public:
    using ObjectList = std::vector<std::shared_ptr<VerObject>>;

    // A region of all zeros stands for the whole image; a region reaching
    // past the image is clipped to it.
    VerScanner(std::shared_ptr<Image> image, const tv::TBox& region);

    // Fills the object list, replacing an earlier one: objects leave as
    // soon as a column passes without touching them, so an object is listed
    // before the objects further right.
    bool Run() override;
    // Hands the object list over to the caller.
    std::unique_ptr<ObjectList> TakeObjects() noexcept { return std::move(objects); }

private:
    void CollectRuns();
    void LinkRuns();

    std::vector<std::vector<VerRun>> columnRuns;
    std::unique_ptr<ObjectList> objects;
    tv::TBox region;
};

} // namespace ordivo
