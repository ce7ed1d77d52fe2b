#pragma once

// Plain value types shared by the window logic and the native layers. No toolkit types here:
// this folder also builds with the Windows cross compiler.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

using NativeHandle = void *; // the platform's window handle (HWND, or a toolkit widget)

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point &) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size &) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect &) const = default;
};

// What the engine loads; paths are relative to the program's folder, with "\" between parts.
struct EngineProject {
    std::u16string assetsPath;
    std::u16string icuDataPath;
    std::u16string modulePath;
    std::string entryPoint; // empty: the module's default entry
    std::vector<std::string> entryPointArguments;
    std::int32_t options[4] = {0, 0, 0, 0};
    bool optionFlag = false;

    // The project of the folder `folder`: its asset folder, ICU data and module.
    static EngineProject fromFolder(const std::u16string &folder);
};

// The name of the engine's asset folder inside the data folder.
inline constexpr char16_t kAssetFolderName[] = u"assets";

// A window message as the window logic sees it. The native layer fills `kind`; `id`,
// `wparam` and `lparam` carry the native message for the default handling and the engine.
struct WindowMessage {
    enum class Kind {
        Destroy,
        DpiChanged,
        Size,
        Activate,
        GetMinMaxInfo,
        ColorizationChanged,
        FontChange,
        Other
    };
    Kind kind = Kind::Other;
    std::uint32_t id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    Rect suggested;               // DpiChanged: the rectangle the system suggests
    Size *minTrackSize = nullptr; // GetMinMaxInfo: the record to fill
};

} // namespace host
