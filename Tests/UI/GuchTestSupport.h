#pragma once
// What the chord dialogs' tests share: chords built in code, a user library
// written into the test's data folder, mouse clicks on a diagram, and the
// window object behind a running form.

#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChordChunk.h"
#include "UI/GuchCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tv::guchtest {

// A chord record with the label and the string words given, grid 0x65,
// position 1.
inline CGuitarChunkData ChordData(BYTE root, const char* pszQuality, std::initializer_list<WORD> words)
{
    CGuitarChordChunk chord;
    chord.SetName(root, 0, pszQuality, "", "");
    chord.Data().ResetShape();
    int i = 0;
    for (const WORD word : words)
        chord.Data().strings[i++] = word;
    return chord.GetData();
}

// Four variants of C (a dot on the first string, fret 1 to 4), D and E minor.
inline std::vector<CGuitarChunkData> SmallLibraryChords()
{
    return {ChordData(1, "", {0x11}), ChordData(1, "", {0x12}), ChordData(1, "", {0x13}),
            ChordData(1, "", {0x14}), ChordData(2, "", {0x20, 0x12}), ChordData(3, "min", {0x10, 0x12, 0x12})};
}

inline CString UserLibraryPath()
{
    CString strPath;
    GetChordLibraryPath(strPath);
    return strPath;
}

// The chords as the user's library file.
inline void WriteUserLibrary(const std::vector<CGuitarChunkData>& chords)
{
    ASSERT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
    CGuchLibrary library;
    CGuitarChordChunk chord;
    for (const CGuitarChunkData& data : chords) {
        chord.Data() = data;
        library.AddChord(chord);
    }
    ASSERT_EQ(library.SaveFile(UserLibraryPath()), 0);
}

// The number of chords of the built-in library.
inline int BuiltInChordCount()
{
    CGuchLibrary library;
    return library.LoadDefault();
}

inline CGuchLibrary ReadUserLibrary()
{
    CGuchLibrary library;
    library.LoadFile(UserLibraryPath());
    return library;
}

inline void SendMouse(QWidget* pWidget, QEvent::Type type, Qt::MouseButton button, QPoint point)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point), QPointF(pWidget->mapToGlobal(point)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &event);
}

// The middle of a string's row of the diagram (row 0 above the nut), from
// the positions of its last paint.
inline QPoint DiagramPoint(const CGuchCtrl& diagram, int nString, int nRow)
{
    const int y = nRow == 0 ? diagram.GetRowY(0) - 3 : (diagram.GetRowY(nRow - 1) + diagram.GetRowY(nRow)) / 2;
    return QPoint(diagram.GetStringX(nString), y);
}

template <typename Dialog>
Dialog* OwnerOf(TVQtDialog* pDialog)
{
    return pDialog != nullptr ? dynamic_cast<Dialog*>(pDialog->GetOwner()) : nullptr;
}

} // namespace tv::guchtest
