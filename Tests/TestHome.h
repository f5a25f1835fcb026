#pragma once
// A run of its own per-user folders, for the test programs and the
// benchmarks that start the application: no run may touch the real user's
// settings or data.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tv::testhome {

// Every per-user location points into the folder, and windows go to the
// offscreen platform; false when the folder cannot be used.
inline bool UseTemporaryHome(const QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "runtime", "tmp"})
        QDir(home.path()).mkdir(sub);
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// The application's start-up preset: a language chosen, not the first
// start, no task window, no hint on converting a MIDI file (setting 8345,
// keys in hex), and an empty autosave folder, so that no modal window
// waits.
inline bool WriteApplicationPreset(const QTemporaryDir& home)
{
    QDir(home.path()).mkpath("config/Halvorn");
    QFile preset(home.path() + "/config/Halvorn/Tonvia 64.conf");
    if (!preset.open(QIODevice::WriteOnly))
        return false;
    preset.write("[Language]\nLanguage=English\n\n[Settings]\n43=0\n92=1\n2099=0\n");
    preset.close();
    qputenv("TEMP", home.path().toUtf8() + "/tmp");
    return true;
}

} // namespace tv::testhome
