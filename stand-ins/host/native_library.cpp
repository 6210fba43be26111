#include "stand-ins/host/native_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <vector>

namespace native_library {

#if defined(_WIN32)

namespace {
std::wstring Wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], length, nullptr, nullptr);
    return text;
}

std::wstring ProgramDirectory()
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    std::wstring folder(path.data(), length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::string LastError()
{
    wchar_t* message = nullptr;
    const DWORD code = GetLastError();
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = "error " + std::to_string(code) + (message ? ": " + Utf8(message) : "");
    LocalFree(message);
    return text;
}

// The export directory of a module mapped by the loader.
std::set<std::string> ExportsOf(HMODULE module)
{
    std::set<std::string> names;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0)
        return names;
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* nameTable = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char*>(base + nameTable[i]));
    return names;
}
}  // namespace

void* Open(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryW(Wide(path).c_str());
    if (!module)
        error = path + ": " + LastError();
    return module;
}

void* Symbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void Close(void* handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

bool IsLoaded(const std::string& path)
{
    return GetModuleHandleW(Wide(path).c_str()) != nullptr;
}

std::set<std::string> ExportedNames(const std::string& path)
{
    // Mapped as an image so that the table's addresses hold, but not run.
    HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!module)
        return {};
    std::set<std::string> names = ExportsOf(module);
    FreeLibrary(module);
    return names;
}

std::string BesideProgram(const std::string& relative)
{
    const std::wstring joined = ProgramDirectory() + L"\\" + Wide(relative);
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length;
    while ((length = GetFullPathNameW(joined.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr)) >
           full.size())
        full.resize(length);
    return Utf8(std::wstring(full.data(), length));
}

#else

void* Open(const std::string& path, std::string& error)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = dlerror();
    return handle;
}

void* Symbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void Close(void* handle)
{
    dlclose(handle);
}

bool IsLoaded(const std::string& path)
{
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!still)
        return false;
    dlclose(still);
    return true;
}

#endif

}  // namespace native_library
