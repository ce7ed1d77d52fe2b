#pragma once

#include "host_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {

// The engine as the host window uses it. Each build adapts its embedding; tests use a
// recording fake.
class Engine {
public:
    virtual ~Engine() = default;
    // The registrar handed to a plug-in's registration entry, by plug-in name.
    virtual void *pluginRegistrar(const std::string &pluginName) = 0;
    // Called once, after the next frame the engine draws.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
};

class ViewController {
public:
    virtual ~ViewController() = default;
    virtual Engine *engine() = 0;          // none when the engine failed to start
    virtual NativeHandle viewHandle() = 0; // none when there is no view
    virtual void forceRedraw() = 0;
    // Offers a top-level window message to the engine; a value when it handled it.
    virtual std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeHandle window,
                                                                     const WindowMessage &message) = 0;
};

using ViewControllerFactory =
    std::function<std::unique_ptr<ViewController>(int width, int height, const EngineProject &project)>;

// One native plug-in: its registrar name and registration entry.
struct PluginEntry {
    const char *name;
    void (*registerWith)(void *registrar);
};

// The nine native plug-ins, in registration order.
inline constexpr std::array<const char *, 9> kNativePluginNames = {
    "app_links",  "audio_player",       "connectivity", "file_selector", "push_core",
    "local_auth", "permission_handler", "printing",     "url_launcher",
};

} // namespace host
