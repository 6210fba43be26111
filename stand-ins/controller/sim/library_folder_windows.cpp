#include "library_folder.h"

#include <windows.h>

#include <vector>

std::string LibraryFolder()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LibraryFolder), &self))
        return ".";
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length;
    while ((length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    if (length == 0)
        return ".";
    std::wstring wide(path.data(), length);
    size_t slash = wide.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return ".";
    wide.resize(slash);
    // The port file is opened through the narrow file functions, which take
    // the system's ANSI code page.
    int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return ".";
    std::string folder(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &folder[0], size, nullptr, nullptr);
    return folder;
}
