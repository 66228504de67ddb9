// The keyboard's udev rule against what udev sees of real devices. Matching follows udev's
// rules: KERNEL, SUBSYSTEM, DRIVER and ATTR look at the device itself; KERNELS, SUBSYSTEMS,
// DRIVERS and ATTRS must all match on one single device of the chain up from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// LUMETTA_SOURCE_DIR comes from the build, so the rule file and the walk fixtures are read from
// the source tree.
const fs::path RULE = fs::path(LUMETTA_SOURCE_DIR) / "packaging/udev/70-lumetta.rules";
const fs::path FIXTURES = fs::path(LUMETTA_SOURCE_DIR) / "tests/packaging/udev/fixtures";

// One key of a rule line or of a walk line, split at its operator, with the value taken from
// between the quotes.
struct Key {
    std::string name; // "SUBSYSTEM", "ATTRS{idVendor}", "TAG", ...
    std::string op;   // "==", "!=", "=", "+=", ...
    std::string value;
};

using Rule = std::vector<Key>;
// One device of an attribute walk: its keys with the plural S of parents taken off, so that
// "ATTRS{x}" and "ATTR{x}" both read "ATTR{x}".
using Device = std::map<std::string, std::string>;

// Takes the S off the plural parent keys while keeping any {attribute} part, so "ATTRS{idVendor}"
// becomes "ATTR{idVendor}" and "KERNELS" becomes "KERNEL"; a name without a brace is taken whole
// as the head.
std::string singular(const std::string& name) {
    const auto brace = name.find('{');
    std::string head = name.substr(0, brace);
    const std::string tail = brace == std::string::npos ? "" : name.substr(brace);
    if (head == "KERNELS" || head == "SUBSYSTEMS" || head == "DRIVERS" || head == "ATTRS") {
        head.pop_back();
    }
    return head + tail;
}

// A key is a parent key exactly when singular changed its name.
bool isParentKey(const std::string& name) {
    return name != singular(name);
}

// KEY{attr}OP"value" pairs separated by commas; fails the test on anything else.
std::optional<Key> parseKey(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    text = text.substr(first);
    const auto quote = text.find('"');
    const auto end = text.rfind('"');
    // A key needs an opening and a closing quote; one quote or none yields nullopt, which
    // readRules turns into a test failure.
    if (quote == std::string::npos || end == quote) {
        return std::nullopt;
    }
    const std::string head = text.substr(0, quote);
    // Two-character operators are tried before "=", so "ATTRS{x}==" splits into ATTRS{x} and ==
    // rather than ATTRS{x}= and =. head.size() > op.size() requires a name before the operator.
    for (const std::string op : {"==", "!=", "+=", "-=", ":=", "="}) {
        if (head.size() > op.size() && head.ends_with(op)) {
            return Key{head.substr(0, head.size() - op.size()), op,
                       text.substr(quote + 1, end - quote - 1)};
        }
    }
    return std::nullopt;
}

// Each line that is neither empty nor starting with '#' becomes one rule. A key that fails to
// parse fails the test, but the line's other keys are still kept.
std::vector<Rule> readRules(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Rule> rules;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        Rule rule;
        std::stringstream parts(line);
        std::string part;
        while (std::getline(parts, part, ',')) {
            const auto key = parseKey(part);
            EXPECT_TRUE(key) << "unreadable key \"" << part << "\" in " << line;
            if (key) {
                rule.push_back(*key);
            }
        }
        rules.push_back(rule);
    }
    return rules;
}

// Reads a walk in the layout udevadm info --attribute-walk prints: each "looking at" line opens a
// device, and the == lines under it fill that device under their singular names. The first device
// is therefore the one the walk started from. Lines before the first device are skipped, and a
// repeated key keeps its last value.
std::vector<Device> readWalk(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Device> chain;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("looking at ") != std::string::npos) {
            chain.emplace_back();
        } else if (!chain.empty()) {
            if (const auto key = parseKey(line); key && key->op == "==") {
                chain.back()[singular(key->name)] = key->value;
            }
        }
    }
    return chain;
}

// udev's patterns: shell globs, alternatives separated by '|'.
bool globMatches(const std::string& pattern, const std::string& value) {
    std::stringstream alternatives(pattern);
    std::string alternative;
    while (std::getline(alternatives, alternative, '|')) {
        if (::fnmatch(alternative.c_str(), value.c_str(), 0) == 0) {
            return true;
        }
    }
    return false;
}

// A key missing from the device counts as not equal, so a "!=" key matches a device that lacks it.
// Only == and != keys reach here, so any operator but == is read as !=.
bool keyMatches(const Key& key, const Device& device) {
    const auto found = device.find(singular(key.name));
    const bool equal = found != device.end() && globMatches(key.value, found->second);
    return key.op == "==" ? equal : !equal;
}

bool isMatchKey(const Key& key) {
    return key.op == "==" || key.op == "!=";
}

// The tags the rules add to the device at the bottom of the chain.
std::vector<std::string> tagsFor(const std::vector<Rule>& rules, const std::vector<Device>& chain) {
    std::vector<std::string> tags;
    for (const Rule& rule : rules) {
        bool matches = true;
        std::vector<Key> parentKeys;
        for (const Key& key : rule) {
            if (!isMatchKey(key)) {
                continue;
            }
            if (isParentKey(key.name)) {
                parentKeys.push_back(key);
            } else {
                matches = matches && keyMatches(key, chain.front());
            }
        }
        bool oneParent = parentKeys.empty();
        for (const Device& device : chain) {
            bool all = true;
            for (const Key& key : parentKeys) {
                all = all && keyMatches(key, device);
            }
            oneParent = oneParent || all;
        }
        if (!matches || !oneParent) {
            continue;
        }
        for (const Key& key : rule) {
            if (key.name == "TAG" && key.op == "+=") {
                tags.push_back(key.value);
            }
        }
    }
    return tags;
}

TEST(UdevRule, GivesTheLoggedInUserTheKeyboardInBothModesAndNothingElse) {
    const std::vector<Rule> rules = readRules(RULE);
    ASSERT_FALSE(rules.empty());
    struct Case {
        const char* fixture;
        bool uaccess;
    };
    const Case cases[] = {
        {"firmware-command.walk", true},   {"firmware-boot-keyboard.walk", true},
        {"bootloader-command.walk", true}, {"firmware-input-event.walk", false},
        {"other-product.walk", false},     {"other-vendor.walk", false},
    };
    for (const Case& c : cases) {
        const std::vector<Device> chain = readWalk(FIXTURES / c.fixture);
        // A walk shorter than three devices stops the test before tagsFor, which reads
        // chain.front().
        ASSERT_GE(chain.size(), 3u) << c.fixture;
        const std::vector<std::string> tags = tagsFor(rules, chain);
        // The tags are compared as a whole list, so a device tagged uaccess by two rules fails
        // just as one left untagged does.
        EXPECT_EQ(tags,
                  c.uaccess ? std::vector<std::string>{"uaccess"} : std::vector<std::string>{})
            << c.fixture;
    }
}

TEST(UdevRule, OpensNothingToEveryoneAndNamesNoGroup) {
    for (const Rule& rule : readRules(RULE)) {
        bool restricted = false;
        for (const Key& key : rule) {
            EXPECT_NE(key.name, "GROUP");
            EXPECT_NE(key.name, "OWNER");
            if (key.name == "MODE") {
                ADD_FAILURE() << "the rule sets a mode: " << key.value;
            }
            // Only the exact spelling ATTRS{idVendor} with == counts as naming the vendor.
            restricted = restricted || (key.name == "ATTRS{idVendor}" && key.op == "==");
        }
        EXPECT_TRUE(restricted) << "every line names the keyboard's vendor";
    }
}

} // namespace
