#pragma once
// What the image editor asks of the application: the main window's mode,
// opening a file, starting recognition, the task window and the mode page's
// buttons.

#include "ImageEditor/ImageDoc.h"

namespace tv {

class CTonvia4App;

class CTonvia4ImageEditorHost : public IImageEditorHost {
public:
    explicit CTonvia4ImageEditorHost(CTonvia4App& app);

    void SetModeForView(int nViewKind) override;
    void OpenDocumentFile(const char* pszPath) override;
    void StartRecognition() override;
    QAbstractButton* FindModeButton(int nCommand) override;

private:
    CTonvia4App& m_app;
};

} // namespace tv
