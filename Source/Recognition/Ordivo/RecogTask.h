#pragma once
// A recognition task: built for one request over the page image, run once
// and destroyed.

#include <memory>

namespace ordivo {

class Image;

class RecogTask {
public:
    explicit RecogTask(std::shared_ptr<Image> image) noexcept : image(std::move(image)) {}
    virtual ~RecogTask() = default;

    virtual bool Run() = 0;
    virtual void SetContext(void* newContext) noexcept { context = newContext; }
    virtual void* GetContext() const noexcept { return context; }

protected:
    std::shared_ptr<Image> image;
    void* context = nullptr;
};

} // namespace ordivo
