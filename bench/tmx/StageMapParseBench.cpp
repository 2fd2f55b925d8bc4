// Parsing the thirty stage maps (file read included, no textures): parseTMX against a bare
// pugixml load of the same files (each map and the tileset file it names, parsed in place) that
// reads every attribute and converts every number in it and in the layer data. The two take
// turns map by map, so both see the same machine; the figure is the ratio of the two sums.
#include <engine/FileUtils.h>
#include <engine/TMXTiledMap.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr float CONTENT_SCALE = 2.0f;
constexpr const char* TILESET_FILE = "stage_tiles.tsx";

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::string> stageMaps() {
    std::vector<std::string> maps;
    for (int stage = 1; stage <= 3; ++stage)
        for (int section = 1; section <= 10; ++section)
            maps.push_back(std::string(VORNACK_ASSET_DIR) + "/data/map" + std::to_string(stage) + "_" +
                           std::to_string(section) + ".tmx");
    return maps;
}

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Every number in a text with std::from_chars: a whole attribute value as a real, or the
// comma-separated tile numbers of layer data as integers.
double numbersIn(std::string_view text, bool layerData) {
    double sum = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    if (!layerData) {
        double value = 0;
        if (std::from_chars(p, end, value).ec == std::errc()) sum += value;
        return sum;
    }
    while (p < end) {
        while (p < end && isSeparator(*p)) ++p;
        uint32_t value = 0;
        const std::from_chars_result read = std::from_chars(p, end, value);
        if (read.ec != std::errc()) break;
        sum += value;
        p = read.ptr;
    }
    return sum;
}

double visitAll(const pugi::xml_node& node) {
    double sum = 0;
    for (const pugi::xml_attribute& attribute : node.attributes()) sum += numbersIn(attribute.value(), false);
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata) {
            sum += numbersIn(child.value(), true);
        } else {
            sum += visitAll(child);
        }
    }
    return sum;
}

bool bareLoad(const std::string& path, double& sum) {
    std::vector<uint8_t> bytes;
    if (!engine::FileUtils::readFileAtPath(path, bytes)) return false;
    pugi::xml_document document;
    if (!document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    sum += visitAll(document);
    return true;
}

struct Figures {
    double ours = -1, bare = -1;  // ms a map
};
std::vector<Figures> repetitions;

void BM_ParseStageMaps(benchmark::State& state) {
    const std::vector<std::string> maps = stageMaps();
    const std::string tileset = std::string(VORNACK_ASSET_DIR) + "/data/" + TILESET_FILE;
    engine::FileUtils::getInstance()->setAssetRoots({VORNACK_ASSET_DIR});
    double oursSeconds = 0, bareSeconds = 0, checksum = 0;
    for (auto _ : state) {
        for (const std::string& map : maps) {
            const double start = threadSeconds();
            std::vector<uint8_t> bytes;
            std::string error;
            std::unique_ptr<engine::TMXMapInfo> info;
            if (engine::FileUtils::readFileAtPath(map, bytes, &error))
                info = engine::parseTMX(bytes.data(), bytes.size(), map, CONTENT_SCALE, &error);
            const double parsed = threadSeconds();
            if (!info || !bareLoad(map, checksum) || !bareLoad(tileset, checksum)) {
                state.SkipWithError((map + ": " + error).c_str());
                return;
            }
            const double loaded = threadSeconds();
            benchmark::DoNotOptimize(info);
            oursSeconds += parsed - start;
            bareSeconds += loaded - parsed;
        }
    }
    benchmark::DoNotOptimize(checksum);
    const double count = static_cast<double>(state.iterations() * static_cast<int64_t>(maps.size()));
    Figures figures{oursSeconds * 1000.0 / count, bareSeconds * 1000.0 / count};
    repetitions.push_back(figures);
    state.counters["ours_ms_a_map"] = figures.ours;
    state.counters["bare_ms_a_map"] = figures.bare;
    state.counters["ours_per_bare"] = figures.ours / figures.bare;
}

BENCHMARK(BM_ParseStageMaps)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!repetitions.empty()) {
        // The repetition with the median ratio.
        std::sort(repetitions.begin(), repetitions.end(),
                  [](const Figures& a, const Figures& b) { return a.ours / a.bare < b.ours / b.bare; });
        const Figures& median = repetitions[repetitions.size() / 2];
        std::printf("stage maps, parseTMX: %.4f ms a map (CPU; 0.085 before this work, target <= 0.061)\n",
                    median.ours);
        std::printf("stage maps, bare pugixml load reading every attribute and number: %.4f ms a map\n", median.bare);
        std::printf("parseTMX / bare: %.3f (target <= 1.15)\n", median.ours / median.bare);
    }
    benchmark::Shutdown();
    return 0;
}
