#include "ArtDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace skinforge {
namespace {

// Defines the colours "text" and "ink", the font roles "title" and "text", and a smallest text
// size of 12. The fault rows below lean on these: "red", "serif" and size 11 all fall outside
// them.
const std::string kStyle = R"(<style>
  <colours><colour name="text" value="#E8EAEE"/><colour name="ink" value="#102030"/></colours>
  <fonts><font role="title" file="a.otf"/><font role="text" file="b.ttf"/></fonts>
  <metrics radius="8" min-text="12"/>
</style>)";

// Section S holds T with a text and E with an empty one, so "S/T" resolves to "Title" and "S/E"
// provokes the empty-text fault.
const std::string kTexts = R"(<texts>
  <section name="S"><text key="T">Title</text><text key="E"></text></section>
</texts>)";

std::string skinWith(const std::string& body) {
    return "<skin name=\"t\" document=\"XML:1\">\n"
           "<window name=\"w\" section=\"W\" width=\"200\" height=\"100\" normal=\"JPG:2\">\n" +
           body + "\n</window>\n</skin>\n";
}

TEST(ArtDescription, ReadsAWellFormedSkin) {
    LoadResult r = parseArt(kStyle, kTexts, skinWith(R"(
        <frame title="S/T" bar="30"/>
        <button key="B" look="push" caption="S/T" x="10" y="60" w="60" h="30"/>
        <field key="F" colour="text" font="title" size="14" x="10" y="35" w="100" h="20"/>
        <value section="V" key="N">7</value>)"));
    // The streamed message is evaluated only when the assertion fails.
    ASSERT_TRUE(r.ok()) << r.problems.front();
    const Skin& skin = r.art.skin;
    ASSERT_EQ(skin.windows.size(), 1u);
    const Window& w = skin.windows[0];
    // Frame, button, field and value make four elements, and the window's own normal picture
    // becomes its single variant.
    ASSERT_EQ(w.elements.size(), 4u);
    EXPECT_EQ(w.variants.size(), 1u);
    EXPECT_EQ(w.variants[0].looks.normal, "JPG:2");
    // Element 1 is the button: its caption S/T is looked up in kTexts, giving "Title", and it
    // takes the window's section W.
    EXPECT_EQ(w.elements[1].text, "Title");
    EXPECT_EQ(w.elements[1].section, "W");
    // The value element names its own section V in place of the window's W, and keeps its body 7
    // as its text.
    EXPECT_EQ(w.elements[3].section, "V");
    EXPECT_EQ(w.elements[3].text, "7");
    // sysColor packs the channels in reverse order, so #102030 comes back as 0x302010.
    EXPECT_EQ(r.art.style.colours.at("ink").sysColor(), 0x302010u);
}

TEST(ArtDescription, ReportsEveryFaultWithItsLine) {
    struct Row {
        std::string body;
        std::string problem; // expected in the first problem
        int line = 3;
    };
    // Each row breaks one rule. A panel at x 150 with width 60 ends at 210, past the window's 200.
    // The progress track JPG:2 is the window's own normal picture, so that output is written
    // twice. A field of size 30 does not fit its 20-high rectangle.
    const Row rows[] = {
        {R"(<text font="text" size="14" colour="red" x="0" y="0" w="50" h="20">S/T</text>)",
         "unknown colour 'red'"},
        {R"(<text font="serif" size="14" colour="text" x="0" y="0" w="50" h="20">S/T</text>)",
         "unknown font role 'serif'"},
        {R"(<text font="text" size="14" colour="text" x="0" y="0" w="50" h="20">S/X</text>)",
         "unknown text 'S/X'"},
        {R"(<text font="text" size="14" colour="text" x="0" y="0" w="50" h="20">S/E</text>)",
         "text 'S/E' is empty"},
        {R"(<text font="text" size="11" colour="text" x="0" y="0" w="50" h="20">S/T</text>)",
         "below the smallest legible size of 12 px"},
        {R"(<panel x="150" y="0" w="60" h="20"/>)", "reaches outside window 'w'"},
        {R"(<panel x="1" y="0" w="a" h="20"/>)", "needs whole numbers"},
        {R"(<circle x="1"/>)", "unknown element <circle>"},
        {R"(<button key="B" look="round" x="0" y="0" w="10" h="10"/>)", "push, flat or close"},
        {R"(<glyph look="star" colour="text" x="0" y="0" w="10" h="10"/>)", "unknown glyph 'star'"},
        {R"(<shape colour="pink" x="0" y="0" w="10" h="10"/>)", "unknown colour 'pink'"},
        {R"(<area key="A" x="0" y="0" w="10" h="10" COLOR="pink"/>)", "unknown colour 'pink'"},
        {R"(<keyboard layout="US" x="0" y="0" w="10" h="10"/>)", "unknown keyboard layout 'US'"},
        {R"(<button key="B" look="close" x="0" y="0" w="10" h="10"/>
            <button key="B" look="close" x="20" y="0" w="10" h="10"/>)",
         "entry W/B is given twice", 4},
        {R"(<button look="close" x="0" y="0" w="10" h="10"/>)", "needs a key"},
        {R"(<progress key="P" x="0" y="0" w="10" h="10" track="JPG:2" fill="JPG:3"/>)",
         "output 'JPG:2' is written twice"},
        {R"(<progress key="P" x="0" y="0" w="10" h="10" track="JPG:x" fill="JPG:3"/>)",
         "neither TYPE:ID nor a file name"},
        {R"(<progress key="P" x="0" y="0" w="10" h="10" track="../a.jpg" fill="JPG:3"/>)",
         "leaves the output folder"},
        {R"(<field key="F" colour="text" size="30" x="0" y="0" w="50" h="20"/>)",
         "higher than its rectangle"},
        {R"(<badge look="star" x="0" y="0" size="20"/>)", "check, cross or info"},
        {R"(<frame title="S/T" bar="10"/>)", "title bar height"},
        {R"(<variant name="v"/>)", "has no normal picture"},
        {R"(<panel x="0" y="0" w="10" h="10">)", "not well-formed XML", 4},
    };
    for (const Row& row : rows) {
        LoadResult r = parseArt(kStyle, kTexts, skinWith(row.body));
        ASSERT_FALSE(r.ok()) << row.body;
        EXPECT_NE(r.problems.front().find(row.problem), std::string::npos)
            << row.body << "\n  got: " << r.problems.front();
        std::string place = "skin.xml:" + std::to_string(row.line) + ": ";
        // rfind with position 0 equals 0 only when the problem starts with "skin.xml:N: ". For
        // example, the duplicate-key row must begin with "skin.xml:4: ".
        EXPECT_EQ(r.problems.front().rfind(place, 0), 0u)
            << row.body << "\n  got: " << r.problems.front();
    }
}

TEST(ArtDescription, ChecksTheStyleAndTexts) {
    struct Row {
        std::string style;
        std::string texts;
        std::string problem;
    };
    const Row rows[] = {
        {R"(<style><colours><colour name="a" value="#12345"/></colours></style>)", kTexts,
         "style.xml:1: a colour needs a name and a value #RRGGBB"},
        {R"(<style><colours><colour name="a" value="#123456"/><colour name="a" value="#123456"/></colours></style>)",
         kTexts, "colour 'a' is defined twice"},
        {R"(<look/>)", kTexts, "the root element must be <style>"},
        {kStyle, R"(<texts><section name="S"><text key="T"/><text key="T"/></section></texts>)",
         "texts.xml:1: text 'S/T' is defined twice"},
    };
    for (const Row& row : rows) {
        // Only the first problem is checked. The first and last rows also include the file and
        // line in the expected text.
        LoadResult r = parseArt(row.style, row.texts, "<skin name=\"t\"/>");
        ASSERT_FALSE(r.ok()) << row.style;
        EXPECT_NE(r.problems.front().find(row.problem), std::string::npos)
            << "got: " << r.problems.front();
    }
}

TEST(ArtDescription, TellsResourcesFromFiles) {
    struct Row {
        std::string output;
        bool resource;
        std::string type;
        int id;
    };
    // Only an uppercase type, a colon and a whole id in range are read as a resource. A lowercase
    // type, id 0, id 70000, an empty type and trailing letters all make the name count as a file
    // name.
    for (const Row& row :
         {Row{"JPG:155", true, "JPG", 155}, Row{"XML:158", true, "XML", 158},
          Row{"Main.jpg", false, "", 0}, Row{"jpg:1", false, "", 0}, Row{"JPG:0", false, "", 0},
          Row{"JPG:70000", false, "", 0}, Row{":5", false, "", 0}, Row{"JPG:5x", false, "", 0}}) {
        // Both start empty and zero, and the rejected rows expect them unchanged, so a rejected
        // name leaves no partial type or id behind.
        std::string type;
        int id = 0;
        EXPECT_EQ(isResourceOutput(row.output, &type, &id), row.resource) << row.output;
        EXPECT_EQ(type, row.type) << row.output;
        EXPECT_EQ(id, row.id) << row.output;
    }
}

} // namespace
} // namespace skinforge
