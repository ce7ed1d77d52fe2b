// Checks of the Win32 layer against the real system calls; built by the cross-compile test
// and runnable on Windows (or under wine): exits non-zero on the first failed check.
#include "core/host_main.h"
#include "core/win32_window.h"
#include "win32/win32_platform.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    const wchar_t lone[] = {L'a', wchar_t(0xD800), L'b', 0};
    const wchar_t pair[] = {wchar_t(0xD83D), wchar_t(0xDE00), 0};
    check(host::win32ToUtf8(nullptr).empty(), "null text gives empty text");
    check(host::win32ToUtf8(L"").empty(), "empty text");
    check(host::win32ToUtf8(lone).empty(), "unpaired surrogate gives empty text");
    check(host::win32ToUtf8(pair) == "\xF0\x9F\x98\x80", "surrogate pair");
    check(host::win32ToUtf8(L"b c") == "b c", "plain text");

    host::Win32Platform platform;
    const auto split = platform.splitCommandLine();
    check(split.has_value() && !split->empty(), "command line splits");

    // A real window: created hidden at the scaled origin, minimum size enforced.
    {
        host::Win32Window window(platform);
        check(window.createWindow(u"Pagora check", host::kWindowOrigin, host::kWindowSize), "window created");
        check(IsWindowVisible(static_cast<HWND>(window.windowHandle())) == FALSE, "window starts hidden");
        check(host::Win32Window::classRegistered(), "class registered");
    }
    check(!host::Win32Window::classRegistered(), "class unregistered with the last window");
    return failures == 0 ? 0 : 1;
}
