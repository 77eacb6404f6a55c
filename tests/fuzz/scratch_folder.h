#pragma once
// A private folder for one fuzzing process, removed with all in it at exit:
// parallel runs never share files. On tmpfs when there is one, since the
// inputs are written and read thousands of times a second.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

struct ScratchFolder {
    std::filesystem::path root;

    explicit ScratchFolder(const char* name) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && *base) ? base : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern = pattern + "/" + name + ".XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%s: mkdtemp failed\n", name);
            std::abort();
        }
        root = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};
