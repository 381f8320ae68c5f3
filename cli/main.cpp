// velmora-cli: the calculator's figures from the shell, computed by the same core as the windows.
// All of it lives in the cli library, where the tests run it on string streams.
#include "cli/app.h"

#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Memory freed at the top of the heap is kept rather than handed back at once: a listing
    // read from a server a batch at a time frees each batch before the next, and the heap given
    // back and grown again for every one of them cost a fifth of a whole archive's listing.
    constexpr int KeptFreeBytes = 64 << 20;
    mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return cli::RunCli(args, std::cin, std::cout, std::cerr);
}
