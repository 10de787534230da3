#include "PlantedModule.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {
// Runs as the library is loaded, before anything asks it for its module object.
struct MarkOnLoad {
    MarkOnLoad() {
        const char* mark = std::getenv("VELMO_PLANTED_MARK");
        if (!mark)
            return;
        Dl_info self{};
        dladdr(this, &self);
        if (std::FILE* file = std::fopen(mark, "a")) {
            std::fprintf(file, "%s\n", self.dli_fname ? self.dli_fname : "planted module");
            std::fclose(file);
        }
    }
} markOnLoad;
} // namespace
