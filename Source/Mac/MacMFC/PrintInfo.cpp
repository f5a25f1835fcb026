/*
 * Builds the printer before the dialog that works on it.
 */
#include "Mac/MacMFC/PrintInfo.h"

#include <QPrintDialog>
#include <QPrinter>

namespace tv {

CPrintInfo::CPrintInfo()
    : m_pPrinter(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
    , m_pPD(std::make_unique<QPrintDialog>(m_pPrinter.get()))
{
    m_pPD->setMinMax(1, 0xFFFF);
}

// Defined here because unique_ptr needs the complete Qt types to delete them.
CPrintInfo::~CPrintInfo() = default;

} // namespace tv
