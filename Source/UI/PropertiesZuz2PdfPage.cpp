/*
 * Builds a form for PDF output with plain Qt calls: a drive choice, a printer name with a button
 * beside it, and three install buttons under them. The form struct creates the widgets in setupUi
 * and names those it keeps; the page's constructor only passes the form to its base.
 */
#include "UI/PropertiesZuz2PdfPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tv {
namespace {

// The context must stay the same as in the QT_TRANSLATE_NOOP entries below, because Qt looks a
// text up by context and source text together.
QString Zuz2PdfPageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesZuz2PdfPage", lpszText);
}

struct tagPropertiesZuz2PdfForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QComboBox* comboBoxDrive = nullptr;
    QLineEdit* lineEditPrinter = nullptr;
    QPushButton* btnChoose = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesZuz2PdfPage");
        pForm->setWindowTitle(Zuz2PdfPageText("Form"));
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        groupBox = new QGroupBox(Zuz2PdfPageText("ZUZ to PDF conversion"), pForm);
        groupBox->setObjectName("groupBox");
        gridLayout = new QGridLayout(groupBox);
        gridLayout->setObjectName("gridLayout");
        // The parent group box owns the label, so no pointer to it has to be kept.
        gridLayout->addWidget(new QLabel(Zuz2PdfPageText("Drive for 'Save as PDF' option"), groupBox), 0, 0);
        comboBoxDrive = new QComboBox(groupBox);
        comboBoxDrive->setObjectName("comboBoxDrive");
        gridLayout->addWidget(comboBoxDrive, 0, 1);
        gridLayout->addWidget(new QLabel(Zuz2PdfPageText("Printer name for 'other'"), groupBox), 1, 0);
        lineEditPrinter = new QLineEdit(groupBox);
        lineEditPrinter->setObjectName("lineEditPrinter");
        gridLayout->addWidget(lineEditPrinter, 1, 1);
        btnChoose = new QPushButton(Zuz2PdfPageText("Choose"), groupBox);
        btnChoose->setObjectName("btnChoose");
        gridLayout->addWidget(btnChoose, 1, 2);
        // The install buttons take rows 2 to 4, each across three columns. Their texts reach
        // translate through a variable, where the translation tools cannot see them, so
        // QT_TRANSLATE_NOOP marks each literal for extraction.
        int nRow = 2;
        for (const char* lpszText :
             {QT_TRANSLATE_NOOP("PropertiesZuz2PdfPage", "Click here to install CutePDF"),
              QT_TRANSLATE_NOOP("PropertiesZuz2PdfPage", "Click here to install PDF995"),
              QT_TRANSLATE_NOOP("PropertiesZuz2PdfPage", "Click here to install PDFCreator")})
            gridLayout->addWidget(new QPushButton(Zuz2PdfPageText(lpszText), groupBox), nRow++, 0, 1, 3);
        verticalLayout->addWidget(groupBox);
        // The expanding spacer takes up spare height, so the group stays at the top of the page.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using Zuz2PdfPageUI = TVQtDialogUIImpl<tagPropertiesZuz2PdfForm>;

} // namespace

TVQtPropertiesZuz2PdfPage::TVQtPropertiesZuz2PdfPage(CDialogPropertiesManager*, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new Zuz2PdfPageUI(), this)
{
}

TVQtPropertiesZuz2PdfPage::~TVQtPropertiesZuz2PdfPage() = default;

} // namespace tv
