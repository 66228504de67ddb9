#include "shell/window/NoticeText.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

TEST(NoticeText, TheTerminalsTextBecomesASentenceOfTheNotice) {
    const struct Row {
        const char* reason;
        std::u16string expected;
    } rows[] = {
        // A sentence of its own: capitalised, on a new line.
        {"the node cannot be opened.", u"\nThe node cannot be opened."},
        // Short terminal lines flow into the paragraph; an indented command keeps its own line.
        {"Install the rule:\ncopy it. Then run\n  udevadm trigger\nor plug it in again.",
         u"\nInstall the rule: copy it. Then run\nudevadm trigger\nor plug it in again."},
        // Two hyphens stay two; "&" is no mnemonic mark.
        {"run\n  a --b && c", u"\nRun\na -\u200A-\u2060b &&&& c"},
        // A hyphen or slash inside a name holds the line together there; one between words or
        // leading a path does not.
        {"copy a/70-lumetta.rules to /etc/udev - then --x-y",
         u"\nCopy a/\u206070-\u2060lumetta.rules to /etc/\u2060udev - then "
         u"-\u200A-\u2060x-\u2060y"},
        {"", u"\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(noticeText(row.reason), row.expected) << row.reason;
    }
}

} // namespace
} // namespace lumetta
