/*
 * Implements the host's window layer directly on the Win32 API. createWindow passes the owner
 * object into window creation, and windowProcedure stores it with the window and routes later
 * messages to it in the host's own form. Messages the owner leaves to the system can come back
 * through defaultWindowProc with their original values. Functions missing on some Windows versions
 * are looked up at run time, with a fallback. Console, COM, text and theme calls are thin wrappers
 * that turn system results into the interface's types.
 */
#include "win32_platform.h"

#include "core/win32_window.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h> // first: the others need its types

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host {

namespace {

constexpr DWORD kDarkModeAttribute = 20; // use the immersive dark title bar
constexpr UINT kDpiChanged = 0x02E0;
constexpr UINT kColorizationChanged = 0x0320;
constexpr int kIconResource = 101;

// Both character types are 16 bits wide on Windows. The pointer is valid only as long as the
// string is alive and unchanged.
const wchar_t *wide(const std::u16string &text)
{
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

HWND hwnd(NativeHandle handle)
{
    return static_cast<HWND>(handle);
}

WindowMessage toMessage(UINT id, WPARAM wparam, LPARAM lparam)
{
    WindowMessage message;
    // The raw values are kept beside the translated kind, since defaultWindowProc needs them to
    // hand the message to the system unchanged.
    message.id = id;
    message.wparam = wparam;
    message.lparam = lparam;
    switch (id) {
    case WM_DESTROY:
        message.kind = WindowMessage::Kind::Destroy;
        break;
    case kDpiChanged: {
        message.kind = WindowMessage::Kind::DpiChanged;
        // For this message lparam points to the window rectangle the system proposes for the new
        // DPI. It is copied because the pointer is good only while the message is handled.
        const RECT *suggested = reinterpret_cast<const RECT *>(lparam);
        if (suggested)
            message.suggested = {suggested->left, suggested->top, suggested->right, suggested->bottom};
        break;
    }
    case WM_SIZE:
        message.kind = WindowMessage::Kind::Size;
        break;
    case WM_ACTIVATE:
        message.kind = WindowMessage::Kind::Activate;
        break;
    case WM_GETMINMAXINFO:
        // minTrackSize is not set here; windowProcedure supplies it.
        message.kind = WindowMessage::Kind::GetMinMaxInfo;
        break;
    case kColorizationChanged:
        message.kind = WindowMessage::Kind::ColorizationChanged;
        break;
    case WM_FONTCHANGE:
        message.kind = WindowMessage::Kind::FontChange;
        break;
    default:
        message.kind = WindowMessage::Kind::Other;
        break;
    }
    return message;
}

void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI *)(HWND);
    // Found by name so that the program still starts where user32 lacks the function; scaling is
    // then left as it is.
    auto enable = reinterpret_cast<Enable>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam)
{
    // This message carries the creation parameters, among them the owner given to CreateWindowExW.
    // Storing it with the window lets each later message find its object.
    if (id == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *owner = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        enableNonClientDpiScaling(window);
        if (owner)
            owner->onNativeCreate(window);
        // The default procedure must answer this message: a result of FALSE would cancel the
        // creation of the window.
        return DefWindowProcW(window, id, wparam, lparam);
    }
    auto *owner = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as the first WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored an
    // owner, and others follow WM_DESTROY. The system handles both.
    if (!owner)
        return DefWindowProcW(window, id, wparam, lparam);

    WindowMessage message = toMessage(id, wparam, lparam);
    if (message.kind == WindowMessage::Kind::GetMinMaxInfo) {
        auto *info = reinterpret_cast<MINMAXINFO *>(lparam);
        // Starts from the system's own minimum, so an owner that changes nothing leaves the limits
        // as they were. The values are copied back after the call because the owner writes to this
        // local.
        Size minimum{info->ptMinTrackSize.x, info->ptMinTrackSize.y};
        message.minTrackSize = &minimum;
        const LRESULT result = owner->handleMessage(window, message);
        info->ptMinTrackSize.x = minimum.width;
        info->ptMinTrackSize.y = minimum.height;
        return result;
    }
    // The local pointer still lets the owner receive this last message after the stored one is
    // cleared.
    if (message.kind == WindowMessage::Kind::Destroy)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0); // no messages to the object after this one
    return owner->handleMessage(window, message);
}

unsigned dpiOfMonitor(HMONITOR monitor)
{
    // Per-monitor DPI where the system offers it, else the system DPI.
    static const auto query = [] {
        using Query = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
        // The library is never released because the static pointer into it stays in use for the
        // life of the process.
        HMODULE shcore = LoadLibraryA("Shcore.dll");
        return shcore ? reinterpret_cast<Query>(
                            reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : Query(nullptr);
    }();
    UINT x = 0;
    UINT y = 0;
    if (query && monitor && SUCCEEDED(query(monitor, 0 /* effective DPI */, &x, &y)))
        return x;
    HDC screen = GetDC(nullptr);
    // Without a screen device context, 96 is assumed.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return static_cast<unsigned>(dpi);
}

} // namespace

// Converts in two passes, first to measure and then to write. Null, empty and invalid text, such
// as an unpaired surrogate, all give an empty string.
std::string win32ToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The length of -1 in the first pass makes the size include the terminator: "é" measures 3,
    // which leaves 2 bytes of text.
    const int length = size - 1;
    // A failed measurement has size 0 and length -1, so it must return before the length is cast
    // to an unsigned size.
    if (size == 0 || length == 0)
        return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    // Passing the text length without the terminator makes the output fit the string exactly.
    const int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)), out.data(),
                            length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return out;
}

bool Win32Platform::attachParentConsole()
{
    return AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}
bool Win32Platform::isDebuggerPresent()
{
    return IsDebuggerPresent() != 0;
}
bool Win32Platform::allocConsole()
{
    return AllocConsole() != 0;
}

bool Win32Platform::reopenStdout()
{
    FILE *unused = nullptr;
    // "CONOUT$" names the console's output buffer, so a console has to be attached or allocated
    // first.
    return freopen_s(&unused, "CONOUT$", "w", stdout) == 0;
}

bool Win32Platform::reopenStderr()
{
    FILE *unused = nullptr;
    return freopen_s(&unused, "CONOUT$", "w", stderr) == 0;
}

void Win32Platform::duplicateStdoutOnto(int fd)
{
    _dup2(_fileno(stdout), fd);
}

void Win32Platform::syncStdStreams()
{
    std::ios::sync_with_stdio();
}

void Win32Platform::resyncEngineOutput()
{
    // The engine writes through the C runtime's streams, which now point at the console.
    std::fflush(stdout);
    std::fflush(stderr);
}

void Win32Platform::comInitialize()
{
    // Sets up a single-threaded apartment on the calling thread; comUninitialize belongs on the
    // same thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}
void Win32Platform::comUninitialize()
{
    CoUninitialize();
}

std::optional<std::vector<std::u16string>> Win32Platform::splitCommandLine()
{
    int count = 0;
    wchar_t **list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return std::nullopt;
    std::vector<std::u16string> split;
    for (int i = 0; i < count; ++i)
        split.emplace_back(reinterpret_cast<const char16_t *>(list[i]));
    // The array and its strings are one block, released only after each string has been copied.
    LocalFree(list);
    return split;
}

std::string Win32Platform::toUtf8(const char16_t *text)
{
    return win32ToUtf8(reinterpret_cast<const wchar_t *>(text));
}

void Win32Platform::registerWindowClass(const std::u16string &name)
{
    WNDCLASSW windowClass{};
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = wide(name);
    // Redraws the whole client area when the width or height changes.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    // Without a background brush the system does not erase the client area, so the content has to
    // cover it.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpfnWndProc = windowProcedure;
    RegisterClassW(&windowClass);
}

void Win32Platform::unregisterWindowClass(const std::u16string &name)
{
    UnregisterClassW(wide(name), nullptr);
}

unsigned Win32Platform::dpiForMonitorNearest(Point point)
{
    return dpiOfMonitor(MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST));
}

unsigned Win32Platform::dpiForWindow(NativeHandle window)
{
    using Query = UINT(WINAPI *)(HWND);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // Zero means that the system does not offer the per-window query.
    return query ? query(hwnd(window)) : 0;
}

NativeHandle Win32Platform::createWindow(const std::u16string &className, const std::u16string &title,
                                         Point origin, Size size, Win32Window *owner)
{
    // The owner travels as the last argument to windowProcedure, so its onNativeCreate runs before
    // this call returns. The style lacks the visible flag, so the window stays hidden until
    // showWindow. The size covers the frame as well as the client area.
    return CreateWindowExW(0, wide(className), wide(title), WS_OVERLAPPEDWINDOW, origin.x, origin.y,
                           size.width, size.height, nullptr, nullptr, GetModuleHandleW(nullptr), owner);
}

void Win32Platform::destroyWindow(NativeHandle window)
{
    // The system sends WM_DESTROY during this call, so the owner has handled it by the time the
    // call returns.
    DestroyWindow(hwnd(window));
}
bool Win32Platform::showWindow(NativeHandle window)
{
    // ShowWindow reports whether the window was visible before, not whether the call succeeded.
    return ShowWindow(hwnd(window), SW_SHOWNORMAL) != 0;
}

Rect Win32Platform::clientRect(NativeHandle window)
{
    RECT r{};
    GetClientRect(hwnd(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

void Win32Platform::setParent(NativeHandle child, NativeHandle parent)
{
    SetParent(hwnd(child), hwnd(parent));
}

void Win32Platform::moveWindow(NativeHandle window, Rect rect)
{
    MoveWindow(hwnd(window), rect.left, rect.top, rect.width(), rect.height(), TRUE);
}

void Win32Platform::setWindowPos(NativeHandle window, Rect rect)
{
    // The null handle for the stacking position is ignored because of SWP_NOZORDER, and the window
    // is not activated.
    SetWindowPos(hwnd(window), nullptr, rect.left, rect.top, rect.width(), rect.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::setFocus(NativeHandle window)
{
    SetFocus(hwnd(window));
}

std::intptr_t Win32Platform::defaultWindowProc(NativeHandle window, const WindowMessage &message)
{
    return DefWindowProcW(hwnd(window), message.id, message.wparam, message.lparam);
}

std::optional<std::uint32_t> Win32Platform::appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter makes a value that is not a DWORD fail like a missing one, and both give no
    // answer rather than a guessed theme.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void Win32Platform::setDarkTitleBar(NativeHandle window, bool dark)
{
    const BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd(window), kDarkModeAttribute, &value, sizeof value);
}

int Win32Platform::runMessageLoop()
{
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, so comparing with > 0 ends the loop in
    // both cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // For WM_QUIT, wParam holds the code given to postQuitMessage.
    return static_cast<int>(message.wParam);
}

void Win32Platform::postQuitMessage(int code)
{
    // Posts to the calling thread's queue, so it has to be called on the thread that runs the
    // message loop.
    PostQuitMessage(code);
}

} // namespace host
