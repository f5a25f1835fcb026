/*
 * Feeds queued lists of SoundFont files to a worker thread. Load appends a job and wakes Run,
 * which takes one job at a time; LoadJob passes each file through Keep and then on to the job's
 * target. The queue, the current target, its path and the read counts are guarded by one mutex,
 * while the bytes read travel from the file callbacks to GetProgress through atomics. Shutdown has
 * to join the thread before it frees the keeping synth, which is used without the lock.
 */
#include "MIDI/NativeSounds/SoundFontLoader.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace tv {

namespace {

// FluidSynth reads a file's sample data in one call; the keeping synth's
// reads go in pieces of this size, so that its progress can be told.
constexpr long long SOUNDFONT_READ_PIECE = 1 << 20;

// The lowest scheduling priority of a thread.
constexpr int LOADER_NICENESS = 19;

// The file the keeping synth reads; only the loader's thread reads one.
std::atomic<long long> g_nSoundFontBytesRead{0};
std::atomic<long long> g_nSoundFontFileSize{0};
// Set while the loader shuts down: a read breaks off, so that the exit
// does not wait for a file of a hundred megabytes.
std::atomic<bool> g_bSoundFontReadStopping{false};

void* OpenSoundFontFile(const char* lpszPath)
{
    std::error_code error;
    const auto nSize = std::filesystem::file_size(lpszPath, error);
    // A size that cannot be found becomes 0, which GetProgress reports as 0 percent instead of
    // dividing by it.
    g_nSoundFontFileSize = error ? 0 : static_cast<long long>(nSize);
    g_nSoundFontBytesRead = 0;
    return std::fopen(lpszPath, "rb");
}

int ReadSoundFontFile(void* pBuffer, fluid_long_long_t nCount, void* pHandle)
{
    auto* pTo = static_cast<char*>(pBuffer);
    while (nCount > 0) {
        if (g_bSoundFontReadStopping)
            return FLUID_FAILED;
        // A request for 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB; the stop flag is tested
        // before each piece, so a shutdown waits for one piece at most.
        const size_t nPiece = static_cast<size_t>(std::min<long long>(nCount, SOUNDFONT_READ_PIECE));
        if (std::fread(pTo, 1, nPiece, static_cast<FILE*>(pHandle)) != nPiece)
            return FLUID_FAILED;
        pTo += nPiece;
        nCount -= static_cast<fluid_long_long_t>(nPiece);
        // Seeking back does not lower the count, so bytes that are read twice count twice.
        g_nSoundFontBytesRead += static_cast<long long>(nPiece);
    }
    return FLUID_OK;
}

int SeekSoundFontFile(void* pHandle, fluid_long_long_t nOffset, int nOrigin)
{
    return fseeko(static_cast<FILE*>(pHandle), static_cast<off_t>(nOffset), nOrigin) == 0 ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t TellSoundFontFile(void* pHandle)
{
    return ftello(static_cast<FILE*>(pHandle));
}

int CloseSoundFontFile(void* pHandle)
{
    return std::fclose(static_cast<FILE*>(pHandle)) == 0 ? FLUID_OK : FLUID_FAILED;
}

} // namespace

CSoundFontLoader& CSoundFontLoader::Instance()
{
    static CSoundFontLoader loader;
    return loader;
}

CSoundFontLoader::~CSoundFontLoader()
{
    Shutdown();
}

void CSoundFontLoader::Load(std::shared_ptr<ISoundFontTarget> pTarget, std::vector<std::string> paths)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back({std::move(pTarget), std::move(paths)});
    // The flag stays set while the thread waits for work, so a second list joins the running
    // thread; only Shutdown clears it.
    if (!m_bRunning) {
        m_bRunning = true;
        Start();
    }
    m_changed.notify_all();
}

bool CSoundFontLoader::IsLiveTarget(const std::shared_ptr<ISoundFontTarget>& pTarget) const
{
    return pTarget && !pTarget->IsAbandoned();
}

bool CSoundFontLoader::IsLoading() const
{
    std::lock_guard lock(m_mutex);
    return IsLiveTarget(m_pLoading)
           || std::any_of(m_queue.begin(), m_queue.end(), [this](const Job& job) { return IsLiveTarget(job.pTarget); });
}

CSoundFontLoader::Progress CSoundFontLoader::GetProgress() const
{
    std::lock_guard lock(m_mutex);
    if (IsLiveTarget(m_pLoading) && !m_loadingPath.empty()) {
        const long long nSize = g_nSoundFontFileSize;
        // Capped at the size because the count may pass it: 30 of 120 bytes gives 25 percent, and
        // 130 of 120 still gives 100.
        const long long nRead = std::min(g_nSoundFontBytesRead.load(), nSize);
        return {m_loadingPath, nSize > 0 ? static_cast<int>(nRead * 100 / nSize) : 0};
    }
    // Reached when nothing loads for a live target or its path is not set yet: the first file of
    // the next live list is shown at 0 percent.
    for (const Job& job : m_queue) {
        if (IsLiveTarget(job.pTarget) && !job.paths.empty())
            return {job.paths.front(), 0};
    }
    return {};
}

int CSoundFontLoader::GetReadCount(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_readCounts.find(path);
    return it != m_readCounts.end() ? it->second : 0;
}

bool CSoundFontLoader::WaitUntilIdle(int nTimeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Both parts are needed, since a job leaves the queue before it loads. Run moves it from one
    // to the other under the lock, so no gap shows between them.
    return m_changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                              [this] { return m_queue.empty() && !m_pLoading; });
}

void CSoundFontLoader::Shutdown()
{
    {
        // The lock ends with this block: Run needs the mutex to wake and return, so holding it
        // across Join would deadlock.
        std::lock_guard lock(m_mutex);
        if (!m_bRunning)
            return;
        m_queue.clear();
        m_bStopping = true;
        m_changed.notify_all();
    }
    g_bSoundFontReadStopping = true;
    Join();
    g_bSoundFontReadStopping = false;
    // The thread has ended, so its own data can be touched here. The synth goes before the
    // settings it was created from.
    m_kept.clear();
    m_pKeeper.reset();
    m_pKeeperSettings.reset();
    std::lock_guard lock(m_mutex);
    m_bStopping = false;
    m_bRunning = false;
}

void CSoundFontLoader::Run()
{
    // A file read in the background must not slow the windows down: the
    // thread yields to every other of the program.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), LOADER_NICENESS);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
        if (m_bStopping)
            return;
        const Job job = std::move(m_queue.front());
        m_queue.pop_front();
        m_pLoading = job.pTarget;
        // Loading runs unlocked, so that Load and the queries do not wait for a file and Keep can
        // take the mutex itself.
        lock.unlock();
        LoadJob(job);
        lock.lock();
        m_pLoading.reset();
        m_loadingPath.clear();
        m_changed.notify_all();
    }
}

void CSoundFontLoader::LoadJob(const Job& job)
{
    for (const std::string& path : job.paths) {
        // Asked again before each file, so a target abandoned during a long list costs at most the
        // file in progress.
        if (job.pTarget->IsAbandoned())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_loadingPath = path;
        }
        // A file the keeping synth cannot load would fail the target too.
        if (Keep(path))
            job.pTarget->LoadSoundFont(path);
    }
    if (!job.pTarget->IsAbandoned())
        job.pTarget->FinishLoading();
}

bool CSoundFontLoader::Keep(const std::string& path)
{
    if (m_kept.count(path) != 0) {
        // One byte of one makes the progress 100 percent while the target loads a file that needs
        // no reading.
        g_nSoundFontFileSize = g_nSoundFontBytesRead = 1;
        return true;
    }
    // Clears the previous file's numbers, which would otherwise show under the new path until the
    // open callback runs.
    g_nSoundFontFileSize = g_nSoundFontBytesRead = 0;
    if (!m_pKeeper) {
        RouteFluidSynthLog();
        m_pKeeperSettings.reset(new_fluid_settings());
        m_pKeeper.reset(new_fluid_synth(m_pKeeperSettings.get()));
        if (!m_pKeeper)
            return false;
        // Tried before FluidSynth's own loader: the same reader, reading in
        // pieces.
        fluid_sfloader_t* pReader = new_fluid_defsfloader(m_pKeeperSettings.get());
        fluid_sfloader_set_callbacks(pReader, OpenSoundFontFile, ReadSoundFontFile, SeekSoundFontFile,
                                     TellSoundFontFile, CloseSoundFontFile);
        fluid_synth_add_sfloader(m_pKeeper.get(), pReader);
    }
    const auto start = std::chrono::steady_clock::now();
    // The last argument 0 leaves the synth's channel presets alone; the keeping synth holds files
    // and is not played.
    if (fluid_synth_sfload(m_pKeeper.get(), path.c_str(), 0) == FLUID_FAILED)
        return false;
    LOG(INFO) << "SoundFont read in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms: " << path;
    m_kept.insert(path);
    // The lock covers the counts alone, which GetReadCount reads from other threads; the kept set
    // belongs to this thread.
    std::lock_guard lock(m_mutex);
    ++m_readCounts[path];
    return true;
}

} // namespace tv
