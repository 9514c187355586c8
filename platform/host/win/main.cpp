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
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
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

// Standard error kept in a temporary file of its own, read back for the message box and removed
// when the program ends. A program of the Windows subsystem started without standard handles has
// a stderr stream bound to no descriptor (Wine's C runtime marks it so, and refuses to reopen it),
// so the file is put under descriptor 2 and the stream pointed at it.
class ErrorKeeper {
public:
    ErrorKeeper() {
        wchar_t folder[MAX_PATH + 1];
        if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"s4e", 0, name_)) return;
        fd_ = ::_wopen(name_, _O_RDWR | _O_BINARY | _O_TRUNC);
        if (fd_ < 0 || ::_dup2(fd_, 2) != 0) return;
        if (::_fileno(stderr) != 2) stderr->_file = 2;
        stderr->_flag |= _IOWRT;
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    ~ErrorKeeper() {
        if (fd_ >= 0) ::_close(fd_);
        if (name_[0]) ::DeleteFileW(name_);
    }
    std::string text() const {
        std::string out;
        if (fd_ < 0) return out;
        std::fflush(stderr);
        ::_lseek(fd_, 0, SEEK_SET);
        char chunk[4096];
        int n = 0;
        while (out.size() < 64 * 1024 && (n = ::_read(fd_, chunk, sizeof chunk)) > 0)
            out.append(chunk, size_t(n));
        return out;
    }

private:
    wchar_t name_[MAX_PATH + 1] = {};
    int fd_ = -1;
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
