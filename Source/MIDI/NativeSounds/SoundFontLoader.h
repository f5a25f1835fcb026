#pragma once
// Loads the SoundFonts of the SoundFont synthesizers on a thread of its own,
// so that opening a device never waits for a file that may take seconds to
// read. Each file is read from disk once per process: the loader keeps what
// it read loaded in a synth of its own until it shuts down, and FluidSynth
// shares the sample data of a loaded file with every synth that then loads
// the same path, so a device's own load only reads the file's preset
// tables. (FluidSynth hands a loaded SoundFont to one synth only, so the
// devices cannot share the loaded object itself.)
//
// Lists load one after the other, in the order they were asked for, each
// file first into the keeping synth and then into the list's target, on a
// thread of the lowest priority, which yields to the windows. The queries
// may come from any thread.

#include "MIDI/NativeSounds/FluidSynthObjects.h"
#include "Mac/MacMFC/Threads/MacThread.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tv {

// What a list of SoundFonts is loaded into; called on the loader's thread.
class ISoundFontTarget {
public:
    virtual ~ISoundFontTarget() = default;
    // Loads one file into the target's synth.
    virtual void LoadSoundFont(const std::string& path) = 0;
    // Every file of the list was tried; not called once the target is
    // abandoned.
    virtual void FinishLoading() = 0;
    // Its owner let go of it: the rest of its list is skipped.
    virtual bool IsAbandoned() const = 0;
};

class CSoundFontLoader : private CMacThread {
public:
    // The process's loader; its thread starts with the first list.
    static CSoundFontLoader& Instance();
    ~CSoundFontLoader() override;

    // Queues the files for the target, to load after the lists before.
    void Load(std::shared_ptr<ISoundFontTarget> pTarget, std::vector<std::string> paths);
    // Whether a list of a target that is not abandoned waits or loads.
    bool IsLoading() const;
    struct Progress {
        std::string path;   // empty when nothing loads for a live target
        int nPercent = 0;   // of the file read from disk
    };
    Progress GetProgress() const;
    // How often the file was read from disk in this process: 1 once it has
    // loaded, 0 before and for a file that does not load; a file is read
    // again only after a shutdown.
    int GetReadCount(const std::string& path) const;
    // Waits until no list waits or loads; false when the time ran out.
    bool WaitUntilIdle(int nTimeoutMs);
    // Drops the lists that wait, breaks off the file being read, waits for
    // the list that loads, lets go of the kept SoundFonts and ends the
    // thread; a later list starts it again.
    void Shutdown();

private:
    struct Job {
        std::shared_ptr<ISoundFontTarget> pTarget;
        std::vector<std::string> paths;
    };

    CSoundFontLoader() = default;
    void Run() override;
    void LoadJob(const Job& job);
    // Reads the file into the keeping synth unless it is there; whether it is.
    bool Keep(const std::string& path);
    bool IsLiveTarget(const std::shared_ptr<ISoundFontTarget>& pTarget) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::shared_ptr<ISoundFontTarget> m_pLoading;
    std::string m_loadingPath;
    bool m_bRunning = false;
    bool m_bStopping = false;
    std::map<std::string, int> m_readCounts;
    // The loader's thread alone touches the keeping synth and its list.
    FluidSettingsHolder m_pKeeperSettings;
    FluidSynthHolder m_pKeeper;
    std::set<std::string> m_kept;
};

} // namespace tv
