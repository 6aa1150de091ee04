// Another instance for the Windows instance-folder tests, in a process of its own: it makes its
// folder in the shared folder named by its first argument and writes a result file there, prints the
// folder's path, then either runs until its input ends and cleans up, or ends at once without
// cleaning up, as in a crash ("crash" as the second argument).
#include "banner/InstanceFolder.h"
#include "banner/ResultFile.h"
#include "banner/WidePath.h"

#include <cstdio>
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    try {
        const korvane::InstanceFolder folder(korvane::utf8Path(argv[1]));
        korvane::writeResultFile(korvane::resultFilePathIn(folder.path()), "other\r\n");
        std::fputs(folder.path().c_str(), stdout);
        std::fflush(stdout);
        if (std::wcscmp(argv[2], L"crash") == 0)
            TerminateProcess(GetCurrentProcess(), 0); // no destructors: the folder stays behind
        std::fclose(stdout);
        while (std::getchar() != EOF) {}
    } catch (...) {
        return 1;
    }
    return 0;
}
