// Stand-in for an outside program in tests:
//
//   zv_echo_args OUT MODE [ARG...]
//
// Writes to the file OUT its process id, its working folder, the value of the
// environment variable ZV_ECHO_VAR and every ARG, each followed by a zero byte.
// The file is written under OUT.part and renamed, so that a reader never sees
// half of it. Then, by MODE:
//   a number  exits with that code;
//   crash     aborts;
//   sleep     sleeps 60 seconds, then exits with 0.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: zv_echo_args OUT MODE [ARG...]\n", stderr);
        return 64;
    }
    const std::string out = argv[1];
    const std::string mode = argv[2];
    {
        std::ofstream file(out + ".part", std::ios::binary);
        const char* variable = std::getenv("ZV_ECHO_VAR");
        file << getpid() << '\0' << std::filesystem::current_path().string() << '\0'
             << (variable ? variable : "") << '\0';
        for (int i = 3; i < argc; ++i)
            file << argv[i] << '\0';
    }
    std::filesystem::rename(out + ".part", out);

    if (mode == "crash")
        std::abort();
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    return std::atoi(mode.c_str());
}
