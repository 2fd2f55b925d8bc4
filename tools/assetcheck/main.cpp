// vornack-assetcheck: loads asset files with the engine's own loaders and prints one JSON summary
// a file on standard output; one line per bad file on standard error; exit status 1 if any was bad.
#include "AssetRender.h"
#include "AssetSummaries.h"
#include "JsonWriter.h"

#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/NumberText.h>
#include <engine/Ref.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace assetcheck;

namespace {

const char* const USAGE =
    "usage: vornack-assetcheck [--root DIR]... [--csf FACTOR] [--render OUT.png] FILE...\n"
    "  Loads each FILE with the engine's loaders (.tmx, .plist, .fnt, .ttf, .png, .pvr.ccz, .mp3, .ogg, .wav)\n"
    "  and prints one JSON summary per file. Paths inside a file must stay inside the asset roots:\n"
    "  every --root given, else the built-in assets folder when FILE lies in it, else FILE's folder.\n"
    "  --csf      content scale factor for map objects (default 2)\n"
    "  --render   draw the one FILE (a map's tile layers or a sheet with its frames) into OUT.png\n";

// The absolute, normalised path, without a trailing separator (so "--root dir/" matches too).
std::string normalAbsolute(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    std::string normal = (ec ? fs::path(path) : absolute).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

bool isWithin(const std::string& path, const std::string& folder) {
    if (folder == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The asset root a file is loaded under, and its name below that root.
Asset locate(const std::string& argument, const std::vector<std::string>& roots) {
    Asset asset;
    asset.fullPath = normalAbsolute(argument);
    asset.kind = kindForFile(asset.fullPath);
    for (const std::string& root : roots) {
        if (isWithin(asset.fullPath, root)) {
            asset.root = root;
            break;
        }
    }
    if (asset.root.empty()) asset.root = fs::path(asset.fullPath).parent_path().string();
    // Relative rather than cut by length: a root of "/" has no separator after it.
    asset.name = fs::path(asset.fullPath).lexically_relative(asset.root).string();
    return asset;
}

// An engine line "TAG: <file>: reason" without the file, which the output line names already.
std::string withoutFileName(const std::string& message, const Asset& asset) {
    const size_t tagEnd = message.find(": ");
    if (tagEnd == std::string::npos) return message;
    const std::string tag = message.substr(0, tagEnd + 2);
    const std::string rest = message.substr(tagEnd + 2);
    for (const std::string& prefix :
         {asset.name + ": ", asset.fullPath + ": ", fs::path(asset.name).filename().string() + ": "}) {
        if (rest.compare(0, prefix.size(), prefix) == 0) return tag + rest.substr(prefix.size());
    }
    return message;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> roots;
    std::vector<std::string> files;
    std::string renderPath;
    float csf = 2.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((arg == "--root") && hasValue) {
            roots.push_back(normalAbsolute(argv[++i]));
        } else if (arg == "--render" && hasValue) {
            renderPath = argv[++i];
        } else if (arg == "--csf" && hasValue) {
            const std::string_view text = argv[++i];
            double value = 0.0;
            const bool whole = engine::scanReal(text, value).length == text.size() && !text.empty();
            csf = static_cast<float>(value);
            if (!whole || !(csf > 0.0f) || csf > 16.0f) {
                std::fprintf(stderr, "vornack-assetcheck: --csf needs a number above 0 and at most 16\n");
                return 2;
            }
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "vornack-assetcheck: unknown option %s\n%s", arg.c_str(), USAGE);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty() || (!renderPath.empty() && files.size() != 1)) {
        std::fputs(files.empty() ? USAGE : "vornack-assetcheck: --render takes exactly one FILE\n", stderr);
        return 2;
    }
    if (roots.empty()) {
        const std::string builtIn = normalAbsolute(VORNACK_ASSET_DIR);
        for (const std::string& file : files) {
            if (isWithin(normalAbsolute(file), builtIn)) {
                roots.push_back(builtIn);
                break;
            }
        }
    }

    // Headless: no window and no sound card; audio decodes on SDL's dummy driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    engine::Director::getInstance()->setContentScaleFactor(csf);

    // Every engine message while a file loads belongs to that file.
    std::vector<std::string> messages;
    engine::setLogSink([&messages](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) messages.push_back(line);
    });

    int bad = 0;
    for (const std::string& file : files) {
        const Asset asset = locate(file, roots);
        std::vector<std::string> fileRoots = roots;
        if (std::find(fileRoots.begin(), fileRoots.end(), asset.root) == fileRoots.end())
            fileRoots.push_back(asset.root);
        engine::FileUtils::getInstance()->setAssetRoots(fileRoots);
        messages.clear();
        std::string reason;
        bool ok = false;
        if (!renderPath.empty()) {
            ok = renderAsset(asset, renderPath, &reason);
            if (ok) {
                // Names are escaped like every other summary line.
                JsonWriter json;
                json.beginObject();
                json.key("file").value(asset.name);
                json.key("rendered").value(renderPath);
                json.endObject();
                std::printf("%s\n", json.text().c_str());
            }
        } else {
            JsonWriter json;
            ok = summarizeAsset(asset, json, &reason);
            // A loader that went on past a bad element still printed what it kept.
            if (!json.text().empty()) std::printf("%s\n", json.text().c_str());
        }
        engine::AutoreleasePool::drain();
        if (ok && messages.empty()) continue;
        ++bad;
        std::string line = file + ": ";
        if (messages.empty()) {
            line += reason.empty() ? "cannot be loaded" : reason;
        } else {
            for (size_t i = 0; i < messages.size(); ++i) line += (i ? "; " : "") + withoutFileName(messages[i], asset);
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    engine::setLogSink(nullptr);
    engine::AudioEngine::destroyInstance();
    engine::shutdown();
    std::fflush(stdout);
    return bad ? 1 : 0;
}
