// The program's entry on Windows.
//
// space4.exe is a program of the Windows subsystem, so that Explorer opens no console window
// behind the game's own. Started from a terminal it still writes there: when its standard
// handles lead nowhere it attaches to the console of the program that started it. With no
// terminal at all, what it said on standard error before ending in failure (no data found, no
// display) is shown in a message box, as nobody would read it otherwise. The game's main takes
// the command line in UTF-8, made from the system's UTF-16 one, as every string of the program is.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

// The program's own main, reached through the linker's --wrap=main (cmake/Windows.cmake).
extern "C" int __real_main(int argc, char** argv);

namespace {

bool leadsSomewhere(DWORD which) {
    const HANDLE h = ::GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

std::string utf8Of(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideOf(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// The streams that lead nowhere go to the parent's console, where there is one.
void reachTerminal() {
    const bool out = leadsSomewhere(STD_OUTPUT_HANDLE), err = leadsSomewhere(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    ::SetConsoleOutputCP(CP_UTF8);  // the program's text is UTF-8
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}

// Standard error kept in a temporary file that the system removes when the program ends, read
// back for the message box.
class ErrorKeeper {
public:
    ErrorKeeper() {
        wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
        if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"s4e", 0, name)) return;
        file_ = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) return;
        HANDLE copy = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), file_, ::GetCurrentProcess(), &copy, 0, FALSE,
                               DUPLICATE_SAME_ACCESS))
            return;
        const int fd = ::_open_osfhandle(intptr_t(copy), _O_WRONLY | _O_BINARY);
        if (fd < 0 || ::_dup2(fd, ::_fileno(stderr)) != 0) return;
        ::_close(fd);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    ~ErrorKeeper() {
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    }
    std::string text() const {
        std::fflush(stderr);
        std::string out;
        if (file_ == INVALID_HANDLE_VALUE) return out;
        ::SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
        char chunk[4096];
        DWORD n = 0;
        while (out.size() < 64 * 1024 && ::ReadFile(file_, chunk, sizeof chunk, &n, nullptr) && n > 0) out.append(chunk, n);
        return out;
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace

extern "C" int __wrap_main() {
    reachTerminal();
    const bool terminal = leadsSomewhere(STD_ERROR_HANDLE);
    std::vector<std::string> arguments;
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments.push_back(utf8Of(wide[i]));
        ::LocalFree(wide);
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    SDL_SetMainReady();
    if (terminal) return __real_main(int(arguments.size()), argv.data());
    const ErrorKeeper errors;
    const int status = __real_main(int(arguments.size()), argv.data());
    if (status != 0) {
        std::string text = errors.text();
        if (text.empty()) text = "space4 ended with an error.";
        ::MessageBoxW(nullptr, wideOf(text).c_str(), L"space4", MB_OK | MB_ICONERROR);
    }
    return status;
}
