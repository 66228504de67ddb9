// 1000 section/key lookups in a layout document, answered by walking the document (no entry
// index) and by the entry index a loaded skin document carries. The document is the largest
// staged "Buttons.xml" when the skin has been built, else a generated one of the same shape.
#include "skin/files/SkinLookup.h"
#include "skin/files/XmlDoc.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Lookups = 1000;

std::filesystem::path LargestStagedLayout() {
    std::filesystem::path best;
    std::uintmax_t bestSize = 0;
    std::error_code error;
    const std::filesystem::path skins = std::filesystem::path(LUMETTA_STAGE) / "Skins";
    for (const auto& entry : std::filesystem::directory_iterator(skins, error)) {
        const std::filesystem::path file = entry.path() / "Buttons.xml";
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size > bestSize) {
            best = file;
            bestSize = size;
        }
    }
    return best;
}

// Sections of seven-field entries with font attributes, as the configurator's layout has them.
std::string GeneratedLayout() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    for (int section = 0; section < 40; ++section) {
        const std::string name = "PAGE_" + std::to_string(section);
        doc += " <" + name + ">\n";
        for (int entry = 0; entry < 30; ++entry) {
            const std::string key = "BUTTON_" + std::to_string(entry);
            doc += "  <" + key + " FONT=\"Heroic Condensed\" SIZE=\"14\">" + key + "," +
                   std::to_string(entry * 7) + ",222,65,26,,FALSE</" + key + ">\n";
        }
        doc += " </" + name + ">\n";
    }
    return doc + "</root>\n";
}

struct Fixture {
    lumetta::XmlDoc walked;
    lumetta::XmlDoc indexed;
    std::vector<std::pair<std::u16string, std::u16string>> queries;
    std::string source;
};

void Load(lumetta::XmlDoc& doc, const std::filesystem::path& file, const std::string& fallback) {
    if (file.empty() || !doc.LoadFromFile(file)) {
        doc.LoadFromMemory(fallback);
    }
    doc.ParseText();
}

const Fixture& Shared() {
    static const Fixture fixture = [] {
        Fixture f;
        const std::filesystem::path file = LargestStagedLayout();
        const std::string fallback = GeneratedLayout();
        f.source = file.empty() ? "generated" : file.string();
        Load(f.walked, file, fallback);
        Load(f.indexed, file, fallback);
        f.indexed.IndexEntries();
        // Every (section, key) pair of the document, spread over the 1000 lookups, and a miss in
        // every tenth so the cost of an absent entry counts too.
        std::vector<std::pair<std::u16string, std::u16string>> pairs;
        const lumetta::ElementTable& table = f.walked.Elements();
        const uint32_t root = f.walked.FindChild(0, {});
        for (uint32_t s = root ? table[root].firstChild : 0; s != 0; s = table[s].nextSibling) {
            for (uint32_t k = table[s].firstChild; k != 0; k = table[k].nextSibling) {
                pairs.emplace_back(f.walked.ElementName(s), f.walked.ElementName(k));
            }
        }
        for (int i = 0; i < Lookups; ++i) {
            if (i % 10 == 9 || pairs.empty()) {
                f.queries.emplace_back(u"MAIN", u"NO_SUCH_ENTRY");
            } else {
                f.queries.push_back(pairs[(size_t(i) * 7919) % pairs.size()]);
            }
        }
        return f;
    }();
    return fixture;
}

void Run(benchmark::State& state, const lumetta::XmlDoc& doc) {
    const Fixture& f = Shared();
    for (auto _ : state) {
        size_t total = 0;
        for (const auto& [section, key] : f.queries) {
            total += lumetta::SkinValue(doc, section, key).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(f.source);
    state.counters["elements"] = doc.Elements().Size();
}

void SkinLookupsByWalk(benchmark::State& state) {
    Run(state, Shared().walked);
}
BENCHMARK(SkinLookupsByWalk)->Unit(benchmark::kMicrosecond);

void SkinLookupsByIndex(benchmark::State& state) {
    Run(state, Shared().indexed);
}
BENCHMARK(SkinLookupsByIndex)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
