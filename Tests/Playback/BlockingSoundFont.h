#pragma once
// A SoundFont path whose load waits until the test lets it go: a named
// pipe, which blocks whoever opens it for reading until a writer comes.
// Released, it meets every reader with a writer that closes at once, so the
// read ends empty and the load fails. The SoundFont loader waits for each
// load, so the loads queued behind this one wait too.

#include "MIDI/NativeSounds/SoundFontLoader.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::playback_test {

class BlockingSoundFont {
public:
    BlockingSoundFont() : m_path(m_folder.filePath("blocking.sf2").toStdString())
    {
        m_bMade = mkfifo(m_path.c_str(), 0600) == 0;
    }
    // Whatever the test did, no load stays blocked.
    ~BlockingSoundFont()
    {
        Release();
        CSoundFontLoader::Instance().WaitUntilIdle(30000);
        m_bStop = true;
        m_writer.join();
    }
    BlockingSoundFont(const BlockingSoundFont&) = delete;
    BlockingSoundFont& operator=(const BlockingSoundFont&) = delete;

    bool IsMade() const { return m_bMade; }
    const std::string& Path() const { return m_path; }

    void Release()
    {
        if (m_writer.joinable())
            return;
        m_writer = std::thread([this] {
            while (!m_bStop) {
                // Opens only while a reader waits.
                const int nFile = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
                if (nFile >= 0)
                    close(nFile);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

private:
    QTemporaryDir m_folder;
    std::string m_path;
    bool m_bMade = false;
    std::atomic<bool> m_bStop{false};
    std::thread m_writer;
};

// Until the loader has nothing left to load.
inline bool WaitForSoundFonts()
{
    return CSoundFontLoader::Instance().WaitUntilIdle(30000);
}

} // namespace tv::playback_test
