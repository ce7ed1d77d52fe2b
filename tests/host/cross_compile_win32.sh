#!/usr/bin/env bash
# Cross-compiles the Windows host (window logic, Win32 layer, resources) and its Win32
# checks with mingw-w64, so the Windows-only files keep compiling. Exit 77: skipped.
set -euo pipefail
src=${1:?source folder}
out=${2:?output folder}
cxx=${PAGORA_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
windres=${PAGORA_MINGW_WINDRES:-x86_64-w64-mingw32-windres}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "SKIPPED: $cxx is not installed (Debian package g++-mingw-w64-x86-64-posix)"
  exit 77
fi
mkdir -p "$out"
flags=(-std=c++20 -Wall -Wextra -Werror -O1 -I"$src/host" -I"$src/host/core")
core=("$src"/host/core/*.cpp)
win=("$src/host/win32/win32_platform.cpp")
libs=(-static -lole32 -lshell32 -ladvapi32 -ldwmapi -luser32 -lgdi32)

res=()
if command -v "$windres" >/dev/null 2>&1; then
  (cd "$src/host/win32" && "$windres" -O coff Pagora.rc -o "$out/Pagora.res")
  res=("$out/Pagora.res")
else
  echo "note: $windres missing, resources not checked"
fi

"$cxx" "${flags[@]}" -municode -mwindows -o "$out/Pagora.exe" "${core[@]}" "${win[@]}" "$src/host/win32/win_main.cpp" \
  "$src/tests/host/win32_stub_engine.cpp" "${res[@]}" "${libs[@]}"
"$cxx" "${flags[@]}" -mconsole -o "$out/win32_platform_check.exe" "${core[@]}" "${win[@]}" \
  "$src/tests/host/win32_platform_check.cpp" "${libs[@]}"
echo "built $out/Pagora.exe and $out/win32_platform_check.exe"
