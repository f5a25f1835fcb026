#include "AppTestSupport.h"

#include "MIDI/NativeSounds/FluidSynthFileWriter.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Tonvia4Doc.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tv;
using namespace tv::apptest;

namespace {

// The application's writer of audio export's MIDI file, for the scope.
class InstalledExportMidiWriter {
public:
    InstalledExportMidiWriter() { SetTemporaryMidiWriter(&CTonvia4Doc::WriteAudioExportMidi); }
    ~InstalledExportMidiWriter() { SetTemporaryMidiWriter(nullptr); }
    InstalledExportMidiWriter(const InstalledExportMidiWriter&) = delete;
    InstalledExportMidiWriter& operator=(const InstalledExportMidiWriter&) = delete;
};

// A document the test owns, never deleted by the framework.
class ExportTestDoc : public CTonvia4Doc {
public:
    ExportTestDoc() { m_bAutoDelete = FALSE; }
};

int RecentFileCount(const CTonvia4App& app)
{
    return app.m_pRecentFileList ? app.m_pRecentFileList->GetSize() : 0;
}

} // namespace

// A MIDI document's export writes a format-1 file into the temporary folder
// and changes nothing the user sees: the document keeps its path, title and
// modified flag, the recent-file list and the last MIDI folder stay as they
// were, and the file goes with the writer.
TEST(AudioExportMidi, TheTemporaryFileChangesNothingOfTheDocumentOrTheSettingsAndGoesWithTheWriter)
{
    CTonvia4App& app = PreparedApp();
    app.SetFlag(APP_FLAG_NEW_MIDI);
    ExportTestDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    ASSERT_TRUE(document.HasOwnMidi());
    document.SetModifiedFlag(TRUE);
    const CString strTitle = document.GetTitle();
    app.SetString(PROPERTY_LAST_MIDI_FOLDER, CString("/music/last/"));
    const int nRecent = RecentFileCount(app);
    InstalledExportMidiWriter installed;
    QTemporaryDir folder;
    QString strMidi;
    {
        CFluidSynthFileWriter writer(8364, 8363, CString(folder.path() + "/out.raw"));
        ASSERT_TRUE(writer.Prepare(&document));
        strMidi = writer.GetMidiPath().ToQString();
        QFile file(strMidi);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Format 1.
        EXPECT_EQ(file.read(10), QByteArray("MThd\0\0\0\6\0\1", 10));
        EXPECT_EQ(document.GetPathName(), CString());
        EXPECT_EQ(document.GetTitle(), strTitle);
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(app.GetString(PROPERTY_LAST_MIDI_FOLDER), CString("/music/last/"));
        EXPECT_EQ(RecentFileCount(app), nRecent);
        EXPECT_FALSE(app.HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION));
    }
    EXPECT_FALSE(QFile::exists(strMidi));

    // A flag set before stays set.
    app.SetFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    CFluidSynthFileWriter again(8364, 8363, CString(folder.path() + "/again.raw"));
    EXPECT_TRUE(again.Prepare(&document));
    EXPECT_TRUE(app.HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION));
    app.ClearFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
}

TEST(AudioExportMidi, WithoutAScoreDocumentNothingIsWritten)
{
    PreparedApp();
    InstalledExportMidiWriter installed;
    QTemporaryDir folder;
    CFluidSynthFileWriter writer(8364, 8363, CString(folder.path() + "/out.raw"));
    EXPECT_FALSE(writer.Prepare(nullptr));
    EXPECT_TRUE(writer.GetMidiPath().IsEmpty());
}
