#pragma once
// What the VST host's and device's tests share: the test instruments'
// logs, read through a handle of their own on the same library, the
// selected-plug-ins setting in an owner put in place for the scope, and
// the wave output on ALSA's "null" PCM.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WaveOut.h"
#include "Settings/PropertiesOwner.h"

#include <dlfcn.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tv::playback_test {

class TestInstrument {
public:
    // Throws when the library does not load.
    explicit TestInstrument(const char* lpszPath) : path(lpszPath), m_hModule(dlopen(lpszPath, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_hModule == nullptr)
            throw std::runtime_error(dlerror());
        Clear();
    }
    ~TestInstrument()
    {
        if (m_hModule != nullptr)
            dlclose(m_hModule);
    }
    TestInstrument(const TestInstrument&) = delete;
    TestInstrument& operator=(const TestInstrument&) = delete;

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::stringstream log(Call<const char* (*)()>("TestInstrumentLog")());
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines that begin with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : Lines()) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
    void Clear() { Call<void (*)()>("TestInstrumentClearLog")(); }
    intptr_t Automate(int nIndex, float fValue) const
    {
        return Call<intptr_t (*)(int32_t, float)>("TestInstrumentAutomate")(nIndex, fValue);
    }

    const CString path;

private:
    template <class F>
    F Call(const char* lpszName) const
    {
        return reinterpret_cast<F>(dlsym(m_hModule, lpszName));
    }

    void* m_hModule;
};

// The selected plug-ins, as "name|path|flags" records.
class SelectedPlugins {
public:
    SelectedPlugins() : m_pPrevious(GetSettings())
    {
        m_owner.CreateInternalSet(false);
        m_owner.DeclareStringProperty(1824, false, CString(), false);
        SetSettings(&m_owner);
    }
    ~SelectedPlugins() { SetSettings(m_pPrevious); }
    SelectedPlugins(const SelectedPlugins&) = delete;
    SelectedPlugins& operator=(const SelectedPlugins&) = delete;

    void Set(const std::string& text) { m_owner.SetString(1824, CString(text)); }

private:
    IPropertiesOwner m_owner;
    IPropertiesOwner* m_pPrevious;
};

class NullWaveOutput {
public:
    NullWaveOutput() { waveOutSetPcmName("null"); }
    ~NullWaveOutput() { waveOutSetPcmName(""); }
};

} // namespace tv::playback_test
