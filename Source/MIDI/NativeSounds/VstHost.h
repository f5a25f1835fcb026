#pragma once
// The host side of VST 2 instrument plug-ins: loading a plug-in library,
// instantiating its effect, answering its calls into the host, and taking
// it through start-up and shut-down. The host owns the player engine that
// feeds the plug-in MIDI events and plays its audio.
//
// One host exists at a time; plug-ins reach it through the process-wide
// host pointer and find their state in the plug-in map by effect address.
// Plug-ins may call the host from any thread; those calls are serialised
// by the callback lock, and a call that comes back from inside an answer
// (the plug-in calling the host while the host calls the plug-in) is
// answered on the thread that holds the lock without locking again.
// Plug-ins load, start, stop and unload only on the thread that opens and
// closes the device, while the engine is stopped.

#include "MIDI/NativeSounds/VstInterface.h"
#include "MIDI/NativeSounds/VstPlayerEngine.h"

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/Threads/SyncObject.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tv {

class CVstPluginState;
class CWnd;

// A plug-in's audio buffers: input pointers the engine fills per block,
// output slots (at least two; a single output shows in both) over blocks
// the host owns.
class CVstAudioBuffers {
public:
    static constexpr int BLOCK_FLOATS = 24000;

    bool Allocate(int nInputs, int nOutputs);
    void Free();

    CCriticalSection lock;
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    int nInputs = 0;
    int nOutputSlots = 0;

private:
    std::vector<std::unique_ptr<float[]>> m_blocks;
};

// A plug-in with an editor; the editor window, while one is open.
class CVstEditorLink {
public:
    explicit CVstEditorLink(CVstPluginState& state) : m_state(state) {}
    // Sends effEditClose when a window is open.
    ~CVstEditorLink();

    CWnd* GetEditorWnd() const { return m_pEditorWnd; }

private:
    CVstPluginState& m_state;
    CWnd* m_pEditorWnd = nullptr;
};

class CVstPluginState {
public:
    CVstPluginState() = default;
    ~CVstPluginState();
    CVstPluginState(const CVstPluginState&) = delete;
    CVstPluginState& operator=(const CVstPluginState&) = delete;

    // Sends the call through the effect's dispatcher; false only when
    // there is no effect.
    bool Dispatch(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt,
                  intptr_t* pnAnswer = nullptr);

    // Refuses an effect without the magic number; enters it in the plug-in
    // map, allocates its buffers and, with an editor, the editor link.
    bool Register(AEffect* pEffect);
    void Unregister();

    AEffect* pEffect = nullptr;
    std::unique_ptr<CVstEditorLink> pEditorLink;
    CVstAudioBuffers buffers;
    std::atomic<bool> bBypass{false};
    int nBypassParam = -1;
};

class CVstPluginImpl {
public:
    static std::unique_ptr<CVstPluginImpl> Create();
    ~CVstPluginImpl();
    CVstPluginImpl(const CVstPluginImpl&) = delete;
    CVstPluginImpl& operator=(const CVstPluginImpl&) = delete;

    // Loads the library and finds "VSTPluginMain", else "main".
    bool Load(const CString& strPath);
    // Calls the entry point with the host callback (or, only examining,
    // the probe callback) and registers the effect.
    bool Instantiate(bool bRealHost);
    bool Release();

    CVstPluginState& GetState() { return m_state; }

private:
    CVstPluginImpl() = default;

    void* m_hModule = nullptr;
    VstPluginEntry m_pEntry = nullptr;
    CVstPluginState m_state;
};

class CVstHost {
public:
    CVstHost();
    virtual ~CVstHost();
    CVstHost(const CVstHost&) = delete;
    CVstHost& operator=(const CVstHost&) = delete;

    // Loads the first selected plug-in and starts it; any failure closes
    // the host again.
    virtual bool Init();
    virtual bool Close();

    // Init's steps: loading one library into the list (false when it does
    // not load), then instantiating, starting and playing every plug-in of
    // the list.
    bool AddPlugin(std::unique_ptr<CVstPluginImpl> pImpl, const CString& strPath);
    bool StartPlugins();

    bool StartTimer() { return m_engine.StartTimer(); }
    bool StopTimer() { return m_engine.StopTimer(); }
    CVstPluginState* GetPlugin(int nIndex);
    int GetPluginCount() const { return static_cast<int>(m_plugins.size()); }
    CVstPlayerEngine& GetEngine() { return m_engine; }

    // The process-wide host; null while none exists.
    static CVstHost* GetHost();
    // The plug-ins' call into the host.
    static intptr_t HostCallback(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                 float fOpt);
    // The callback of plug-ins that are only examined.
    static intptr_t ProbeCallback(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                  float fOpt);

    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int BLOCK_SIZE = 4410;
    static constexpr int START_BLOCK_SIZE = 11025;
    static constexpr intptr_t VERSION = 2400;
    static constexpr intptr_t VENDOR_VERSION = 11060113;
    static constexpr const char* VENDOR = "Halvorn Corporation";
    static constexpr const char* PRODUCT = "Tonvia 64";

protected:
    // The answer to one host call, with the calling plug-in's state as the
    // current plug-in (null for an effect not registered yet).
    virtual intptr_t Answer(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt);
    // The answer to a capability string: exact, case-sensitive.
    virtual intptr_t AnswerCanDo(const char* lpszCapability);
    // Opcode 0: a change of the parameter named "bypass".
    void HandleBypass(int32_t nIndex, float fValue);

private:
    intptr_t Dispatch(CVstPluginState* pState, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                      float fOpt);
    bool Resume();
    bool Suspend();
    void Unload();

    std::vector<std::unique_ptr<CVstPluginImpl>> m_plugins;
    CVstPluginState* m_pCurrent = nullptr;
    std::mutex m_callbackLock;
    std::atomic<std::thread::id> m_callbackOwner{};
    CVstPlayerEngine m_engine;
};

} // namespace tv
