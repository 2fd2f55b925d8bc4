// SDL2_image reached at run time. Our sheets and fonts are 8-bit RGBA PNGs that libpng reads
// straight into their textures; SDL_image only reads the other PNG kinds and writes screenshots.
// Linking it would map it and its TIFF, JPEG and WebP libraries into every run, so it is loaded
// by the first call into it instead. The functions keep SDL_image's own names and signatures
// (checked against its header), so the drawing code calls them as if linked.
#include <SDL.h>
#include <SDL_image.h>

#include <dlfcn.h>

namespace {

constexpr const char* IMAGE_LIBRARY = "libSDL2_image-2.0.so.0";

// The library's own function of that name, or null with SDL's error text saying why.
template <typename Function>
Function resolve(const char* name) {
    static void* library = dlopen(IMAGE_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        SDL_SetError("cannot load %s", IMAGE_LIBRARY);
        return nullptr;
    }
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) SDL_SetError("%s has no %s", IMAGE_LIBRARY, name);
    return function;
}

}  // namespace

extern "C" SDL_Surface* SDLCALL IMG_LoadTyped_RW(SDL_RWops* src, int freesrc, const char* type) {
    static auto real = decltype(&IMG_LoadTyped_RW){nullptr};
    if (!real) real = resolve<decltype(&IMG_LoadTyped_RW)>("IMG_LoadTyped_RW");
    if (real) return real(src, freesrc, type);
    if (src && freesrc) SDL_RWclose(src);  // the stream is ours to close, as the library would have
    return nullptr;
}

extern "C" int SDLCALL IMG_SavePNG(SDL_Surface* surface, const char* file) {
    static auto real = decltype(&IMG_SavePNG){nullptr};
    if (!real) real = resolve<decltype(&IMG_SavePNG)>("IMG_SavePNG");
    return real ? real(surface, file) : -1;
}
