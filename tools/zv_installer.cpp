// Stand-in for the installer of a new version in tests:
//
//   zv_installer [ARG...]
//
// Writes to the file named by the environment variable ZV_INSTALLER_RECORD its own
// path and every ARG, each followed by a zero byte (under the name + ".part", then
// renamed, so that a reader never sees half of it), and exits with 0. Without the
// variable it does nothing.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("ZV_INSTALLER_RECORD");
    if (!record || !*record)
        return 0;
    const std::string out = record;
    {
        std::ofstream file(out + ".part", std::ios::binary);
        file << std::filesystem::read_symlink("/proc/self/exe").string() << '\0';
        for (int i = 1; i < argc; ++i)
            file << argv[i] << '\0';
    }
    std::filesystem::rename(out + ".part", out);
    return 0;
}
