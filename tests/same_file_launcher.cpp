// same_file_launcher PROGRAM FILE: runs PROGRAM with FILE as both its
// standard input, read from the start, and its standard output, appended
// to, as "PROGRAM < FILE >> FILE" in cmd.exe gives it two handles of its
// own on one file; its standard error is the launcher's, and the
// launcher's status is PROGRAM's. Windows only: the process tests of the
// Windows programs run it under Wine, whose cmd will not open a file
// for output while its "<" has it open.

#include <string>
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE in = CreateFileA(argv[2], GENERIC_READ, share, &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE out =
        CreateFileA(argv[2], FILE_APPEND_DATA, share, &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = nullptr;
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &err, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return 3;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in;
    start.hStdOutput = out;
    start.hStdError = err;
    std::string line = std::string("\"") + argv[1] + "\"";
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(argv[1], &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child))
        return 4;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 5;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
