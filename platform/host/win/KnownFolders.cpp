/*
 * Asks Windows for a user's folder or the running program's path, giving an empty path when the
 * system supplies none.
 */
#include "platform/host/win/KnownFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace platform::win {

std::filesystem::path knownFolder(KnownFolder which) {
    const KNOWNFOLDERID* id = nullptr;
    switch (which) {
    case KnownFolder::RoamingAppData: id = &FOLDERID_RoamingAppData; break;
    case KnownFolder::LocalAppData: id = &FOLDERID_LocalAppData; break;
    case KnownFolder::Pictures: id = &FOLDERID_Pictures; break;
    }
    // Starts null so that the free below does nothing when no string came back.
    PWSTR path = nullptr;
    std::filesystem::path out;
    // KF_FLAG_CREATE: a new account may not have the folder yet.
    if (SUCCEEDED(::SHGetKnownFolderPath(*id, KF_FLAG_CREATE, nullptr, &path))) out = path;
    ::CoTaskMemFree(path);
    return out;
}

std::filesystem::path programFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (n == 0) return {};
        // A path that does not fit returns the full buffer size, so a smaller count proves it is
        // whole; 260 characters grow to 520, then 1040.
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.resize(name.size() * 2);  // cut short: the buffer was too small
    }
}

}  // namespace platform::win
