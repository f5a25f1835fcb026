#pragma once
// Printing in the tests: the print dialog answered with a PDF file, and the
// pages of the PDF file that comes of it.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QTimer>

#include <vector>

namespace tv::apptest {

// The pages of a PDF file as its page dictionaries give them: width and
// height in points.
inline std::vector<QSize> PdfPageSizes(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString strText = QString::fromLatin1(file.readAll());
    static const QRegularExpression mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])");
    std::vector<QSize> sizes;
    for (auto it = mediaBox.globalMatch(strText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.emplace_back(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()));
    }
    return sizes;
}

// Answers the next print dialog: prints into the file, or cancels when the
// path is empty.
class ScriptedPrintDialog {
public:
    explicit ScriptedPrintDialog(QString strPath) : m_strPath(std::move(strPath))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(20);
    }

    bool bShown = false;

private:
    void Answer()
    {
        auto* pDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        bShown = true;
        m_timer.stop();
        if (m_strPath.isEmpty()) {
            pDialog->reject();
            return;
        }
        if (auto* pFileName = pDialog->findChild<QLineEdit*>("filename"))
            pFileName->setText(m_strPath);
        pDialog->printer()->setOutputFileName(m_strPath);
        pDialog->accept();
    }

    QString m_strPath;
    QTimer m_timer;
};

} // namespace tv::apptest
