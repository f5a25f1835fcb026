#pragma once
// The view tests' score document over the fixture file and the page
// images they make: a stand-in decoder and its block files.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Score/ObjectIdCounter.h"
#include "Score/PageImage.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"

#include "../../TestData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace tv::viewtest {

// A score document over the fixture file, busy when the test says so.
class ViewTestDocument : public CDocument, public CScoreDocument, public CScoreViewDocument {
public:
    ViewTestDocument()
    {
        m_bAutoDelete = FALSE;
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        bLoaded = reader.LoadFile() && m_score.LoadZuz(this, reader);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    CScore* GetScore() const override { return const_cast<CScore*>(&m_score); }
    COperationManager* GetOperationManager() const override { return nullptr; }
    bool IsBusy() const override { return bBusy; }
    BOOL IsReady() const override { return bReady; }
    void OnTimer(UINT_PTR nIDEvent) override { timers.push_back(nIDEvent); }

    bool bLoaded = false;
    bool bBusy = false;
    BOOL bReady = TRUE;
    std::vector<UINT_PTR> timers;

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
    CScore m_score;
};

// Stands in for the image toolkit: a file holding "block L T R B" is one
// page of 64 x 80 pixels at 8 dpi, inked inside that rectangle of pixels.
class ViewPageDecoder : public IPageImageDecoder {
public:
    ViewPageDecoder() { SetPageImageDecoder(this); }
    ~ViewPageDecoder() override { SetPageImageDecoder(nullptr); }
    ViewPageDecoder(const ViewPageDecoder&) = delete;
    ViewPageDecoder& operator=(const ViewPageDecoder&) = delete;

    bool DecodePage(const CString& strPath, int nPage, int& nPageCount, double& dResolution,
                    PageImageBitmap& bitmap) override
    {
        QFile file(strPath.ToQString());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> words = file.readAll().split(' ');
        if (words.size() != 5 || words[0] != "block" || nPage != 0)
            return false;
        nPageCount = 1;
        dResolution = 8.0;
        bitmap.width = WIDTH;
        bitmap.height = HEIGHT;
        bitmap.bits.assign(static_cast<size_t>(STRIDE * HEIGHT), 0);
        for (int y = words[2].toInt(); y < words[4].toInt(); ++y) {
            for (int x = words[1].toInt(); x < words[3].toInt(); ++x)
                bitmap.bits[static_cast<size_t>(STRIDE * (HEIGHT - 1 - y) + x / 8)] |= BYTE(0x80 >> (x % 8));
        }
        return true;
    }

    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 80;
    static constexpr int STRIDE = WIDTH / 8;
};

// A page-image file of the block, in the folder.
inline CString MakeBlockImage(const QTemporaryDir& folder, const char* pszName, const char* pszBlock)
{
    const QString strPath = folder.filePath(pszName);
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pszBlock);
    return CString(strPath);
}

} // namespace tv::viewtest
