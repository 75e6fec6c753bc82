// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the game with LD_PRELOAD by the plain-window tests: the name
// in QUARVELIN_HIDDEN_NAME cannot be looked up, as in a build of Allegro
// that does not export it.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" void* dlsym(void* handle, const char* name) noexcept {
    using lookup = void* (*)(void*, const char*);
    static const lookup real = reinterpret_cast<lookup>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
    const char* hidden = std::getenv("QUARVELIN_HIDDEN_NAME");
    if (hidden && std::strcmp(name, hidden) == 0) return nullptr;
    return real(handle, name);
}
