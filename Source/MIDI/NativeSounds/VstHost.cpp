/*
 * Loads the selected VST plug-in, drives it through its life and answers the calls it makes back.
 * Init reads the selection, loads the library and calls StartPlugins, which creates the effect,
 * switches it on and starts the engine last; Close goes the other way, engine first and library
 * last. A call from a plug-in enters through the static HostCallback, which finds the host in a
 * global and the plug-in's state in a locked map, then passes through Dispatch to Answer. Dispatch
 * lets one thread in at a time and keeps the calling plug-in in m_pCurrent meanwhile.
 */
#include "MIDI/NativeSounds/VstHost.h"

#include "MIDI/NativeSounds/PropertyStringManager.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace tv {

namespace {

constexpr int PROPERTY_SELECTED_VST_PLUGINS = 1824;

// Plug-ins call back through a plain function that carries no host, so the host is found here,
// from its constructor until its destructor.
CVstHost* g_pHost = nullptr;

// Effect address to its state; changed on the device's thread, read by
// plug-ins calling the host from theirs.
std::mutex g_pluginMapLock;
// Exists only while an effect is registered: Register creates it and the last Unregister drops it.
std::unique_ptr<std::map<const AEffect*, CVstPluginState*>> g_pPluginMap;

// Null for an effect that is not registered, which includes one that calls the host from inside
// its entry function, before Register has run.
CVstPluginState* FindPluginState(const AEffect* pEffect)
{
    std::lock_guard guard(g_pluginMapLock);
    if (!g_pPluginMap)
        return nullptr;
    const auto it = g_pPluginMap->find(pEffect);
    return it != g_pPluginMap->end() ? it->second : nullptr;
}

// The selected plug-ins' library paths: "name|path|flags" records joined
// by ";", the one with flag bit 0 first.
class CSelectedVstPlugins : public CPropertyStringManager {
public:
    CSelectedVstPlugins() : CPropertyStringManager(PROPERTY_SELECTED_VST_PLUGINS) {}

    void Parse(const std::string& text) override
    {
        std::vector<std::pair<bool, std::string>> entries;
        std::stringstream records(text);
        for (std::string record; std::getline(records, record, ';');) {
            std::vector<std::string> parts;
            std::stringstream fields(record);
            for (std::string part; std::getline(fields, part, '|');)
                parts.push_back(part);
            // getline yields no empty last field, so "a|b|c|" splits into three parts although it
            // has four; the test for a closing bar rejects it. An empty record has no parts and is
            // skipped before back() is reached.
            if (parts.size() != 3 || record.back() == '|')
                continue;
            entries.emplace_back((std::atoi(parts[2].c_str()) & 1) != 0, parts[1]);
        }
        // Stable, so equal entries keep their order: "A|/a|0;B|/b|1;C|/c|1" gives /b, /c, /a.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first && !b.first; });
        paths.clear();
        for (const auto& entry : entries)
            paths.push_back(entry.second);
    }
    // Leaves the text empty, since the host only loads this setting and does not save it.
    void Serialize(std::string&) const override {}

    std::vector<std::string> paths;
};

const char* OrdinalSuffix(int n)
{
    switch (n) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

} // namespace

// Gives each output a block of its own, and leaves the input slots null with no memory behind
// them. With no outputs there are no slots, one output gives two slots on the same block, and
// three outputs give three slots on three blocks.
bool CVstAudioBuffers::Allocate(int nInputCount, int nOutputCount)
{
    Free();
    try {
        inputs.assign(static_cast<size_t>(std::max(nInputCount, 0)), nullptr);
        nInputs = static_cast<int>(inputs.size());
        if (nOutputCount > 0) {
            outputs.assign(static_cast<size_t>(std::max(nOutputCount, 2)), nullptr);
            for (int i = 0; i < nOutputCount; ++i) {
                m_blocks.push_back(std::make_unique<float[]>(BLOCK_FLOATS));
                outputs[static_cast<size_t>(i)] = m_blocks.back().get();
            }
            // A single output plays on both channels.
            if (nOutputCount == 1)
                outputs[1] = outputs[0];
            nOutputSlots = static_cast<int>(outputs.size());
        }
    } catch (const std::bad_alloc&) {
        // Drops whatever was allocated before the failure, so the counts and the pointers agree
        // again.
        Free();
        return false;
    }
    return true;
}

void CVstAudioBuffers::Free()
{
    inputs.clear();
    outputs.clear();
    m_blocks.clear();
    nInputs = 0;
    nOutputSlots = 0;
}

CVstEditorLink::~CVstEditorLink()
{
    // This calls into the plug-in, so the link has to be destroyed while the effect is still
    // registered and its library loaded.
    if (m_pEditorWnd != nullptr)
        m_state.Dispatch(effEditClose, 0, 0, nullptr, 0.0f);
}

CVstPluginState::~CVstPluginState()
{
    Unregister();
}

// The result tells only whether there was an effect to call. What the plug-in answered goes to
// pnAnswer, which stays untouched without an effect, so callers that need the answer set a start
// value.
bool CVstPluginState::Dispatch(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt,
                               intptr_t* pnAnswer)
{
    if (pEffect == nullptr)
        return false;
    const intptr_t nAnswer = pEffect->pDispatcher(pEffect, nOpcode, nIndex, nValue, pPtr, fOpt);
    if (pnAnswer != nullptr)
        *pnAnswer = nAnswer;
    return true;
}

bool CVstPluginState::Register(AEffect* pNewEffect)
{
    // The magic number tells a VST effect from anything else the entry function may return.
    // Nothing is registered yet, so there is nothing to undo.
    if (pNewEffect == nullptr || pNewEffect->nMagic != VST_MAGIC)
        return false;
    {
        std::lock_guard guard(g_pluginMapLock);
        if (!g_pPluginMap)
            g_pPluginMap = std::make_unique<std::map<const AEffect*, CVstPluginState*>>();
        (*g_pPluginMap)[pNewEffect] = this;
    }
    pEffect = pNewEffect;
    if (!buffers.Allocate(pEffect->nInputs, pEffect->nOutputs)) {
        Unregister();
        return false;
    }
    if ((pEffect->nFlags & VST_FLAG_HAS_EDITOR) != 0)
        pEditorLink = std::make_unique<CVstEditorLink>(*this);
    return true;
}

void CVstPluginState::Unregister()
{
    // Goes first, because the link's destructor dispatches through pEffect, which is cleared at
    // the end.
    pEditorLink.reset();
    buffers.Free();
    if (pEffect != nullptr) {
        std::lock_guard guard(g_pluginMapLock);
        if (g_pPluginMap) {
            g_pPluginMap->erase(pEffect);
            if (g_pPluginMap->empty())
                g_pPluginMap.reset();
        }
    }
    pEffect = nullptr;
}

std::unique_ptr<CVstPluginImpl> CVstPluginImpl::Create()
{
    // Answers null when memory runs out instead of throwing; Init tests for it.
    return std::unique_ptr<CVstPluginImpl>(new (std::nothrow) CVstPluginImpl);
}

CVstPluginImpl::~CVstPluginImpl()
{
    if (m_hModule != nullptr)
        Release();
}

bool CVstPluginImpl::Load(const CString& strPath)
{
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call, and
    // RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
    m_hModule = dlopen(strPath.ToStdString().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_hModule != nullptr) {
        m_pEntry = reinterpret_cast<VstPluginEntry>(dlsym(m_hModule, "VSTPluginMain"));
        // Older VST plug-ins export their entry function under this name.
        if (m_pEntry == nullptr)
            m_pEntry = reinterpret_cast<VstPluginEntry>(dlsym(m_hModule, "main"));
    }
    if (m_pEntry == nullptr) {
        // Also closes a library that opened but has neither entry point.
        Release();
        return false;
    }
    return true;
}

bool CVstPluginImpl::Instantiate(bool bRealHost)
{
    if (m_pEntry == nullptr)
        return false;
    // The real callback reaches the running host; the probe callback needs none and gives only the
    // version.
    AEffect* pEffect = m_pEntry(bRealHost ? &CVstHost::HostCallback : &CVstHost::ProbeCallback);
    return m_state.Register(pEffect);
}

bool CVstPluginImpl::Release()
{
    // Has to precede dlclose: closing an editor runs code of the library.
    m_state.Unregister();
    m_pEntry = nullptr;
    if (m_hModule != nullptr)
        dlclose(m_hModule);
    m_hModule = nullptr;
    return true;
}

CVstHost::CVstHost()
{
    g_pHost = this;
}

CVstHost::~CVstHost()
{
    // Runs while the global still points here, so plug-ins that call back as they close are still
    // answered.
    Close();
    g_pHost = nullptr;
}

CVstHost* CVstHost::GetHost()
{
    return g_pHost;
}

bool CVstHost::Init()
{
    Unload();
    CSelectedVstPlugins selected;
    selected.Load();
    for (size_t i = 0; i < selected.paths.size(); ++i) {
        // Only the first path is tried, which is a flagged one if there is any. Later paths are
        // skipped even when the first fails to load.
        if (i > 0) {
            LOG(WARNING) << "Only one plugin is available at the same time";
            continue;
        }
        std::unique_ptr<CVstPluginImpl> pImpl = CVstPluginImpl::Create();
        if (!pImpl) {
            LOG(ERROR) << "Loading plugins failed";
            Close();
            return false;
        }
        // A failed load is only logged; StartPlugins then goes on with an empty list.
        if (!AddPlugin(std::move(pImpl), CString(selected.paths[i])))
            LOG(WARNING) << "Plugin " << selected.paths[i] << " was not loaded";
    }
    return StartPlugins();
}

bool CVstHost::AddPlugin(std::unique_ptr<CVstPluginImpl> pImpl, const CString& strPath)
{
    if (!pImpl->Load(strPath))
        return false;
    m_plugins.push_back(std::move(pImpl));
    return true;
}

bool CVstHost::StartPlugins()
{
    for (size_t i = 0; i < m_plugins.size(); ++i) {
        if (!m_plugins[i]->Instantiate(true)) {
            const int nNumber = static_cast<int>(i) + 1;
            LOG(ERROR) << nNumber << OrdinalSuffix(nNumber) << " plugin is not a valid plugin";
            Close();
            return false;
        }
    }
    if (!Resume()) {
        LOG(ERROR) << "Effects initialization failed";
        Close();
        return false;
    }
    std::vector<CVstPluginState*> states;
    for (const auto& pImpl : m_plugins)
        states.push_back(&pImpl->GetState());
    // Comes last, when the effects are registered and switched on, since the engine is handed
    // their states.
    if (!m_engine.Start(this, states)) {
        LOG(ERROR) << "Engine initialization failed";
        Close();
        return false;
    }
    return true;
}

bool CVstHost::Close()
{
    // The engine stops before the plug-ins it plays are switched off and unloaded. Each call
    // stands left of its &&, so a failed step does not keep the later ones from running.
    bool bDone = m_engine.StopTimer();
    bDone = m_engine.Stop() && bDone;
    bDone = Suspend() && bDone;
    Unload();
    return bDone;
}

CVstPluginState* CVstHost::GetPlugin(int nIndex)
{
    return nIndex >= 0 && nIndex < GetPluginCount() ? &m_plugins[static_cast<size_t>(nIndex)]->GetState() : nullptr;
}

bool CVstHost::Resume()
{
    for (const auto& pImpl : m_plugins) {
        CVstPluginState& state = pImpl->GetState();
        // Switches the effect on once at the starting block size, then off again to set the final
        // size, and on for good. The chain breaks only when there is no effect, as Dispatch does
        // not judge the plug-in's answers.
        const bool bDone = state.Dispatch(effOpen, 0, 0, nullptr, 0.0f) &&
                           state.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(SAMPLE_RATE)) &&
                           state.Dispatch(effSetBlockSize, 0, START_BLOCK_SIZE, nullptr, 0.0f) &&
                           state.Dispatch(effMainsChanged, 0, 1, nullptr, 0.0f) &&
                           state.Dispatch(effMainsChanged, 0, 0, nullptr, 0.0f) &&
                           state.Dispatch(effSetBlockSize, 0, BLOCK_SIZE, nullptr, 0.0f) &&
                           state.Dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
        if (!bDone) {
            Suspend();
            return false;
        }
    }
    return true;
}

bool CVstHost::Suspend()
{
    bool bAll = true;
    for (const auto& pImpl : m_plugins) {
        CVstPluginState& state = pImpl->GetState();
        bAll = state.Dispatch(effMainsChanged, 0, 0, nullptr, 0.0f) && bAll;
        // The editor closes before effClose, after which the effect must not be called any more.
        state.pEditorLink.reset();
        state.Dispatch(effClose, 0, 0, nullptr, 0.0f);
    }
    return bAll;
}

void CVstHost::Unload()
{
    while (!m_plugins.empty()) {
        // Taken out of the list before its release, so GetPlugin no longer reaches a plug-in that
        // is being unloaded; the last one loaded goes first.
        std::unique_ptr<CVstPluginImpl> pImpl = std::move(m_plugins.back());
        m_plugins.pop_back();
        pImpl->Release();
    }
}

intptr_t CVstHost::HostCallback(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                float fOpt)
{
    CVstHost* pHost = g_pHost;
    if (pHost == nullptr)
        return 0;
    return pHost->Dispatch(FindPluginState(pEffect), nOpcode, nIndex, nValue, pPtr, fOpt);
}

intptr_t CVstHost::ProbeCallback(AEffect*, int32_t nOpcode, int32_t, intptr_t, void*, float)
{
    // Plug-ins commonly ask for the version inside their entry function and return no effect when
    // the answer is 0.
    return nOpcode == audioMasterVersion ? VERSION : 0;
}

intptr_t CVstHost::Dispatch(CVstPluginState* pState, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                            float fOpt)
{
    // A plug-in calling back from inside an answer is on the thread that
    // holds the lock: answered there, with the current plug-in restored.
    if (m_callbackOwner.load() == std::this_thread::get_id()) {
        // Happens, for example, when HandleBypass dispatches to the plug-in and that reports
        // another parameter change before it returns. Taking the lock again would deadlock.
        CVstPluginState* pOuter = m_pCurrent;
        m_pCurrent = pState;
        const intptr_t nAnswer = Answer(nOpcode, nIndex, nValue, pPtr, fOpt);
        m_pCurrent = pOuter;
        return nAnswer;
    }
    std::lock_guard guard(m_callbackLock);
    // A thread finds its own id here only if it stored it itself, so the comparison above needs no
    // lock.
    m_callbackOwner = std::this_thread::get_id();
    m_pCurrent = pState;
    const intptr_t nAnswer = Answer(nOpcode, nIndex, nValue, pPtr, fOpt);
    m_pCurrent = nullptr;
    // Cleared while the lock is still held: if the id stayed, this thread's next call would take
    // the nested path without the lock.
    m_callbackOwner = std::thread::id();
    return nAnswer;
}

intptr_t CVstHost::Answer(int32_t nOpcode, int32_t nIndex, intptr_t, void* pPtr, float fOpt)
{
    switch (nOpcode) {
    case audioMasterAutomate:
        HandleBypass(nIndex, fOpt);
        return 1;
    case audioMasterVersion: return VERSION;
    // The answer is a pointer into the engine, passed through the integer result.
    case audioMasterGetTime: return reinterpret_cast<intptr_t>(m_engine.GetTimeInfo());
    case audioMasterSizeWindow:
        // The editor window is not made on this platform yet.
        return m_pCurrent != nullptr && m_pCurrent->pEditorLink && m_pCurrent->pEditorLink->GetEditorWnd() != nullptr;
    case audioMasterGetSampleRate: return SAMPLE_RATE;
    case audioMasterGetBlockSize: return BLOCK_SIZE;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (pPtr != nullptr)
            std::strcpy(static_cast<char*>(pPtr), nOpcode == audioMasterGetVendorString ? VENDOR : PRODUCT);
        return 1;
    case audioMasterGetVendorVersion: return VENDOR_VERSION;
    case audioMasterCanDo: return pPtr != nullptr ? AnswerCanDo(static_cast<const char*>(pPtr)) : 0;
    case audioMasterGetLanguage: return 1;
    default: break;
    }
    // Opcodes the switch does not handle end here: a listed one such as 10 answers 0, one that is
    // not listed answers 1.
    static constexpr int ZERO_ANSWERS[] = {2,  10, 11, 12, 13, 18, 19, 20, 21, 22, 23, 24, 28,
                                           29, 31, 35, 39, 41, 45, 46, 49};
    return std::find(std::begin(ZERO_ANSWERS), std::end(ZERO_ANSWERS), nOpcode) != std::end(ZERO_ANSWERS) ? 0 : 1;
}

intptr_t CVstHost::AnswerCanDo(const char* lpszCapability)
{
    static constexpr const char* YES[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow",
                                          "openFileSelector", "closeFileSelector"};
    for (const char* lpszYes : YES) {
        // The match is exact, including case; any other capability is answered with 0.
        if (std::strcmp(lpszCapability, lpszYes) == 0)
            return 1;
    }
    return 0;
}

void CVstHost::HandleBypass(int32_t nIndex, float fValue)
{
    CVstPluginState* pState = m_pCurrent;
    if (pState == nullptr)
        return;
    // -1 means the bypass parameter is not known yet. Until it is, each automated parameter is
    // asked for its name, and the first one called "bypass" in any case is remembered.
    if (pState->nBypassParam == -1) {
        char name[VST_PARAM_NAME_BUFFER] = {};
        pState->Dispatch(effGetParamName, nIndex, 0, name, 0.0f);
        // Ends the text even if the plug-in filled the whole buffer.
        name[VST_PARAM_NAME_BUFFER - 1] = '\0';
        std::string strName(name);
        std::transform(strName.begin(), strName.end(), strName.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (strName != "bypass")
            return;
        pState->nBypassParam = nIndex;
    }
    if (nIndex != pState->nBypassParam)
        return;
    // Starts at 0, so without an answer the plug-in counts as unable to bypass itself.
    intptr_t nCanDo = 0;
    pState->Dispatch(effCanDo, 0, 0, const_cast<char*>("bypass"), 0.0f, &nCanDo);
    // A plug-in that can bypass itself is told to; for others the state's flag records it. Only
    // exactly 1.0 switches bypass on, so 0.99 counts as off.
    if (nCanDo == 1)
        pState->Dispatch(effSetBypass, 0, fValue == 1.0f ? 1 : 0, nullptr, 0.0f);
    else
        pState->bBypass = fValue == 1.0f;
}

} // namespace tv
