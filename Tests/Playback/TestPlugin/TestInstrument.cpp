// A tiny VST 2 instrument for the plug-in host's tests: a sine per note.
// Its record and event layouts are written here from the published
// interface on their own, not taken from the host's header, so that a
// wrong offset on either side shows. Compile definitions make the
// variants the tests load:
//   TI_ENTRY       1 "VSTPluginMain", 2 "main" only, 0 no entry point
//   TI_MAGIC       the record's magic number
//   TI_INPUTS, TI_OUTPUTS, TI_EDITOR
//   TI_PARAM_NAME  the name of every parameter
//   TI_CANDO_BYPASS 1 when effCanDo "bypass" answers 1
//   TI_CALL_HOST   calls the host from the entry point and from inside
//                  effGetParamName
//   TI_THROUGH     plays its first two inputs instead of notes
//   TI_SILENT      plays nothing
// The exported TestInstrumentLog gives what happened, one line a call.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#ifndef TI_ENTRY
#define TI_ENTRY 1
#endif
#ifndef TI_MAGIC
#define TI_MAGIC 0x56737450
#endif
#ifndef TI_INPUTS
#define TI_INPUTS 0
#endif
#ifndef TI_OUTPUTS
#define TI_OUTPUTS 2
#endif
#ifndef TI_EDITOR
#define TI_EDITOR 0
#endif
#ifndef TI_PARAM_NAME
#define TI_PARAM_NAME "Volume"
#endif
#ifndef TI_CANDO_BYPASS
#define TI_CANDO_BYPASS 0
#endif
#ifndef TI_CALL_HOST
#define TI_CALL_HOST 0
#endif
#ifndef TI_THROUGH
#define TI_THROUGH 0
#endif
#ifndef TI_SILENT
#define TI_SILENT 0
#endif

namespace {

struct Effect;
typedef intptr_t (*HostProc)(Effect*, int32_t, int32_t, intptr_t, void*, float);

// Offsets on 64 bits: dispatcher 8, process 16, inputs 48, outputs 52,
// flags 56, processReplacing 120, size 192.
struct Effect {
    int32_t magic;
    int32_t pad0;
    intptr_t (*dispatcher)(Effect*, int32_t, int32_t, intptr_t, void*, float);
    void (*process)(Effect*, float**, float**, int32_t);
    void (*setParameter)(Effect*, int32_t, float);
    float (*getParameter)(Effect*, int32_t);
    int32_t programs, params, inputs, outputs, flags;
    int32_t pad1;
    intptr_t reserved[2];
    int32_t delay, realQualities, offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueId, version;
    void (*processReplacing)(Effect*, float**, float**, int32_t);
    void (*processDouble)(Effect*, double**, double**, int32_t);
    char future[56];
};
static_assert(sizeof(Effect) == 192, "record size");

struct MidiEvent {
    int32_t type, byteSize, deltaFrames, flags, noteLength, noteOffset;
    unsigned char data[4];
    char detune, offVelocity, reserved1, reserved2;
};
struct EventList {
    int32_t count;
    int32_t pad;
    intptr_t reserved;
    MidiEvent* events[2];
};

std::mutex g_lock;
std::string g_log;
HostProc g_host = nullptr;
Effect g_effect;
double g_phase = 0;
double g_step = 0;
float g_level = 0;

void Log(const std::string& line)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log += line + "\n";
}

intptr_t Dispatch(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (opcode == 25) {
        const EventList* list = static_cast<const EventList*>(ptr);
        for (int i = 0; i < list->count; ++i) {
            const MidiEvent* e = list->events[i];
            Log("event " + std::to_string(e->deltaFrames) + " " + std::to_string(e->data[0]) + " " +
                std::to_string(e->data[1]) + " " + std::to_string(e->data[2]) + " size " + std::to_string(e->byteSize));
            if ((e->data[0] & 0xF0) == 0x90 && e->data[2] > 0) {
                g_step = 2 * M_PI * 440.0 * std::pow(2.0, (e->data[1] - 69) / 12.0) / 44100.0;
                g_level = 0.5f;
            } else if ((e->data[0] & 0xF0) == 0x80 || (e->data[0] & 0xF0) == 0x90) {
                g_level = 0;
            }
        }
        return 1;
    }
    char line[160];
    std::snprintf(line, sizeof line, "dispatch %d %d %ld %g", opcode, index, static_cast<long>(value), opt);
    Log(line);
    switch (opcode) {
    case 8:
        std::strcpy(static_cast<char*>(ptr), TI_PARAM_NAME);
        if (TI_CALL_HOST)
            Log("host in param name " + std::to_string(g_host(effect, 1, 0, 0, nullptr, 0)));
        return 0;
    case 35: return 2;
    case 45: std::strcpy(static_cast<char*>(ptr), "Test Instrument"); return 1;
    case 51: return std::strcmp(static_cast<const char*>(ptr), "bypass") == 0 ? TI_CANDO_BYPASS : 0;
    default: return 0;
    }
}

void Render(Effect*, float** inputs, float** outputs, int32_t frames)
{
    std::string pattern;
    for (int i = 0; i < TI_INPUTS; ++i) {
        bool sound = false;
        for (int f = 0; f < frames; ++f)
            sound = sound || inputs[i][f] != 0.0f;
        pattern += sound ? 's' : '0';
    }
    Log("process " + std::to_string(frames) + " inputs " + pattern);
    for (int f = 0; f < frames; ++f) {
        float sample = 0;
        if (TI_THROUGH && TI_INPUTS > 0)
            sample = inputs[0][f];
        else if (!TI_SILENT)
            sample = g_level * static_cast<float>(std::sin(g_phase));
        g_phase += g_step;
        for (int c = 0; c < TI_OUTPUTS; ++c)
            outputs[c][f] = sample;
    }
}

[[maybe_unused]] Effect* Create(HostProc host)
{
    g_host = host;
    if (TI_CALL_HOST)
        Log("host in entry " + std::to_string(host(nullptr, 1, 0, 0, nullptr, 0)));
    std::memset(&g_effect, 0, sizeof g_effect);
    g_effect.magic = TI_MAGIC;
    g_effect.dispatcher = Dispatch;
    g_effect.process = Render;
    g_effect.processReplacing = Render;
    g_effect.params = 1;
    g_effect.inputs = TI_INPUTS;
    g_effect.outputs = TI_OUTPUTS;
    g_effect.flags = (1 << 4) | (TI_EDITOR ? 1 : 0);
    return &g_effect;
}

} // namespace

extern "C" {

#if TI_ENTRY == 1
__attribute__((visibility("default"))) Effect* VSTPluginMain(HostProc host)
{
    return Create(host);
}
#elif TI_ENTRY == 2
__attribute__((visibility("default"))) Effect* PluginMain(HostProc host) __asm__("main");
Effect* PluginMain(HostProc host)
{
    return Create(host);
}
#endif

__attribute__((visibility("default"))) const char* TestInstrumentLog()
{
    std::lock_guard<std::mutex> guard(g_lock);
    static std::string copy;
    copy = g_log;
    return copy.c_str();
}

__attribute__((visibility("default"))) void TestInstrumentClearLog()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.clear();
}

// Reports a parameter change to the host, as a plug-in's editor does.
__attribute__((visibility("default"))) intptr_t TestInstrumentAutomate(int32_t index, float value)
{
    return g_host(&g_effect, 0, index, 0, nullptr, value);
}
}
