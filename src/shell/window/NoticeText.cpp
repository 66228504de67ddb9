#include "shell/window/NoticeText.h"

#include "platform/os/Utf16.h"

namespace lumetta {

// The reason as the notice's extra text, on a line of its own. The reason is written for a
// terminal: it starts lower-case after the program's name and is broken into short lines, a
// command on a line of its own, indented. In the notice it is a sentence of its own, its lines
// flow into the centred paragraph, and a command keeps a line of its own. The notice's font sets
// two hyphens so close that they read as one dash, so a hair space keeps them apart; a hyphen or
// a slash inside a name ("packaging/udev/70-lumetta.rules") is joined to what follows, so that
// the line never breaks in the middle of a path; the notice's text takes "&" as a mnemonic mark,
// so the command line's "&&" is doubled to show as written.
std::u16string noticeText(const std::string& reason) {
    constexpr char16_t HAIR_SPACE = u'\u200A';
    constexpr char16_t WORD_JOINER = u'\u2060';
    const auto inWord = [](char16_t c) { return c != u' ' && c != u'\n' && c != u'-'; };
    const std::u16string source = os::utf8ToUtf16(reason);
    std::u16string text = u"\n";
    bool lineStart = true;
    bool command = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        char16_t c = source[i];
        if (c == u'\n') {
            const bool nextIsCommand = source.compare(i + 1, 2, u"  ") == 0;
            text += command || nextIsCommand ? u'\n' : u' ';
            command = nextIsCommand;
            lineStart = true;
            continue;
        }
        if (lineStart && c == u' ') {
            continue;
        }
        if (text.size() == 1 && c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
        lineStart = false;
        if (c == u'-' && text.back() == u'-') {
            text += HAIR_SPACE;
        }
        const bool joined = (c == u'-' || c == u'/') && inWord(text.back()) &&
                            i + 1 < source.size() && inWord(source[i + 1]);
        text += c;
        if (joined) {
            text += WORD_JOINER;
        }
        if (c == u'&') {
            text += u'&';
        }
    }
    return text;
}

} // namespace lumetta
