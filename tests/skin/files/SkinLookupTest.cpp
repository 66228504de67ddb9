// Section/key lookups and the display-name table: lenient, first section wins, nested sections.
#include "skin/files/SkinLookup.h"
#include "skin/files/FunctionDisplayName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lumetta {
namespace {

// The nested MAIN is reached only through the outer one. The second LED holds SECOND, but the
// lookup below expects nothing for it: once inside a section, a missed key is looked for in a
// same-named section among that section's children, never in a later sibling.
constexpr std::u16string_view Fixture =
    u"<root>"
    u" <MAIN>"
    u"  <BUTTON_OK FONT=\"Arial\" SIZE=12>BUTTON_OK,190,222,65,26,,FALSE</BUTTON_OK>"
    u"  <SCROLL_BAR_ID>7</SCROLL_BAR_ID>"
    u"  <MAIN><DEEP>nested</DEEP></MAIN>"
    u" </MAIN>"
    u" <LED><STR>led</STR></LED>"
    u" <LED><SECOND>never</SECOND></LED>"
    u" <FUNC_LIST><STATIC>Static</STATIC><KEY>Key</KEY></FUNC_LIST>"
    u" <FUNCTION><MACRO>Macro</MACRO></FUNCTION>"
    u"</root>";

class SkinLookupTest : public ::testing::Test {
protected:
    // A parse failure stops each test here, before any lookup runs on a half-filled document.
    void SetUp() override { ASSERT_TRUE(doc_.SetText(std::u16string(Fixture))); }
    XmlDoc doc_;
};

TEST_F(SkinLookupTest, Values) {
    struct Case {
        std::u16string section, key, value;
    };
    // An empty result stands for every kind of miss: a lowercase section name, as the match is
    // case-sensitive by default; a missing key or section; and an empty section or key name.
    const std::vector<Case> cases = {
        {u"MAIN", u"BUTTON_OK", u"BUTTON_OK,190,222,65,26,,FALSE"},
        {u"MAIN", u"SCROLL_BAR_ID", u"7"},
        {u"MAIN", u"DEEP", u"nested"},
        {u"LED", u"STR", u"led"},
        {u"LED", u"SECOND", u""},
        {u"main", u"SCROLL_BAR_ID", u""},
        {u"MAIN", u"MISSING", u""},
        {u"NOPE", u"STR", u""},
        {u"", u"", u""},
        {u"MAIN", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section.begin(), c.section.end()) + "/" +
                     std::string(c.key.begin(), c.key.end()));
        EXPECT_EQ(SkinValue(doc_, c.section, c.key), c.value);
    }
}

// Both a missing attribute and a missing entry give an empty string, so the two cannot be told
// apart.
TEST_F(SkinLookupTest, Attributes) {
    EXPECT_EQ(SkinAttribute(doc_, u"MAIN", u"BUTTON_OK", u"FONT"), u"Arial");
    EXPECT_EQ(SkinAttribute(doc_, u"MAIN", u"BUTTON_OK", u"SIZE"), u"12");
    EXPECT_EQ(SkinAttribute(doc_, u"MAIN", u"BUTTON_OK", u"WEIGHT"), u"");
    EXPECT_EQ(SkinAttribute(doc_, u"MAIN", u"NOPE", u"FONT"), u"");
}

// The cursor is left inside the first LED. The lookup must still find MAIN, so each lookup starts
// from the document's start, and the second call shows the first one left nothing behind.
TEST_F(SkinLookupTest, LookupsIgnoreWhereTheLastQueryLeftOff) {
    ASSERT_TRUE(doc_.SeekChild(u"LED"));
    ASSERT_TRUE(doc_.EnterElement());
    EXPECT_EQ(SkinValue(doc_, u"MAIN", u"SCROLL_BAR_ID"), u"7");
    EXPECT_EQ(SkinValue(doc_, u"MAIN", u"SCROLL_BAR_ID"), u"7");
}

TEST(SkinLookup, EmptyOrBrokenDocumentsAnswerEmpty) {
    XmlDoc empty;
    EXPECT_EQ(SkinValue(empty, u"MAIN", u"X"), u"");
    EXPECT_EQ(SkinAttribute(empty, u"MAIN", u"X", u"FONT"), u"");
    // A stray end tag inside a section costs nothing.
    XmlDoc stray;
    stray.SetText(u"<root><MAIN><A>1</A></X><B>2</B></MAIN></root>");
    EXPECT_EQ(SkinValue(stray, u"MAIN", u"B"), u"2");
    // An unended root is closed at its start tag: its sections move beside it, out of reach.
    XmlDoc truncated;
    truncated.SetText(u"<root><MAIN><A>1</A><B>2</B></MAIN><LED><C>3</C>");
    EXPECT_EQ(SkinValue(truncated, u"MAIN", u"B"), u"");
}

// The walk as the document's cursor does it: the answer every lookup must give.
uint32_t CursorWalk(XmlDoc& document, std::u16string_view section, std::u16string_view key) {
    if (section.empty() || key.empty()) {
        return 0;
    }
    document.Rewind();
    while (document.SeekChild(section)) {
        document.EnterElement();
        if (document.SeekChild(key)) {
            return document.CurrentChild();
        }
    }
    return 0;
}

// Each char16_t is cut to a char, which is faithful only for ASCII; the result is used just for
// trace labels.
std::string Narrow(std::u16string_view s) {
    return std::string(s.begin(), s.end());
}

// SkinEntry must give the walk's index both with the index built and without it, for every pair of
// names.
TEST(SkinLookupIndex, AnswersExactlyAsTheWalkOnAwkwardDocuments) {
    struct Case {
        const char* what;
        std::u16string_view text;
        uint32_t flags = 0;
    };
    const std::vector<Case> cases = {
        {"duplicate sections and keys",
         u"<r><S><A>1</A><A>2</A></S><S><A>3</A><B>4</B></S><T><A>5</A></T></r>"},
        {"nested same-named sections, shallower wins",
         u"<r><S><A>1</A><S><B>2</B><A>x</A><S><C>3</C><B>y</B></S></S><S><D>no</D></S></S></r>"},
        {"key named like its section", u"<r><S><X>1</X><S>inner</S><S><S>2</S></S></S></r>"},
        {"nested entries are not entries", u"<r><S><G><A>deep</A></G><B></B><C/></S></r>"},
        {"empty values", u"<r><S><A></A><B/><C> </C><D><![CDATA[]]></D></S></r>"},
        {"entries outside sections", u"<A>top</A><r><A>1</A><S><A>2</A></S></r><S><A>3</A></S>"},
        {"no root", u"<!-- nothing -->"},
        {"root only", u"<r/>"},
        {"names with brackets", u"<r><S><A[1]>1</A[1]><A>2</A></S><S[2]><A>3</A></S[2]></r>"},
        {"unclosed and stray tags", u"<r><S><A>1</X><B>2<C>3</S><S><D>4</D></S></r>"},
        {"case differs", u"<r><s><a>1</a></s><S><A>2</A><a>3</a></S></r>"},
        {"case differs, ignored", u"<r><s><a>1</a></s><S><A>2</A><a>3</a></S></r>",
         XmlDoc::FlagIgnoreCase},
        {"attributes and references",
         u"<r><S><A F='x' G=\"y\">a&amp;b</A><A F='second'>c</A></S></r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDoc walked;
        // Both copies get the same flags before parsing, so the ignore-case case compares like
        // with like.
        walked.SetFlags(c.flags);
        walked.SetText(std::u16string(c.text));
        XmlDoc indexed;
        indexed.SetFlags(c.flags);
        indexed.SetText(std::u16string(c.text));
        indexed.IndexEntries();
        // Only the indexed copy has its index built, so lookups on the walked copy take the path
        // without an index.
        ASSERT_TRUE(indexed.Entries().Built());
        ASSERT_FALSE(walked.Entries().Built());

        // Every name in the document against every other, plus misses and names with tails.
        std::set<std::u16string> names = {u"", u"MISSING", u"S x", u"S=1", u"A/", u"A[1]", u"a"};
        // Element 0 is skipped. Because 0 is also the walk's no-match answer,
        // walked.ElementText(0) and ElementAttribute(0) must be empty for the checks below to hold
        // on misses.
        for (uint32_t i = 1; i < indexed.Elements().Size(); ++i) {
            names.insert(std::u16string(indexed.ElementName(i)));
        }
        for (const std::u16string& section : names) {
            for (const std::u16string& key : names) {
                SCOPED_TRACE(Narrow(section) + "/" + Narrow(key));
                // The walk moves the walked copy's cursor; the SkinEntry call on the same copy
                // just after must not depend on that.
                const uint32_t expected = CursorWalk(walked, section, key);
                EXPECT_EQ(SkinEntry(indexed, section, key), expected);
                EXPECT_EQ(SkinEntry(walked, section, key), expected);
                // The indexed result is checked against the walked copy's element by index; this
                // relies on both parses of the same text numbering their elements alike.
                EXPECT_EQ(SkinValue(indexed, section, key), walked.ElementText(expected));
                EXPECT_EQ(SkinAttribute(indexed, section, key, u"F"),
                          walked.ElementAttribute(expected, u"F"));
            }
        }
    }
}

TEST(SkinLookupIndex, AParseDropsTheIndex) {
    XmlDoc doc;
    doc.SetText(u"<r><S><A>old</A></S></r>");
    doc.IndexEntries();
    ASSERT_EQ(SkinValue(doc, u"S", u"A"), u"old");
    // The new text puts B before A, which moves A's element index; a stale index would point at
    // the wrong element.
    doc.SetText(u"<r><S><B>pad</B><A>new</A></S></r>");
    EXPECT_FALSE(doc.Entries().Built());
    EXPECT_EQ(SkinValue(doc, u"S", u"A"), u"new");
    doc.IndexEntries();
    doc.LoadFromMemory("<r><S><A>loaded</A></S></r>");
    EXPECT_FALSE(doc.Entries().Built()) << "a load empties the table the index points into";
}

// A key is returned even when the fixture lacks its entry: the name is then empty. FUNC_LIST keys
// come from ids at 0x1000 and up, FUNCTION keys from ids at 0x2000 and up.
TEST_F(SkinLookupTest, FunctionDisplayNames) {
    struct Case {
        uint32_t id;
        std::u16string section, key, text;
    };
    const std::vector<Case> cases = {
        {0x1000, u"FUNC_LIST", u"STATIC", u"Static"},
        {0x100A, u"FUNC_LIST", u"MULTILAYER", u""},
        {0x100C, u"FUNC_LIST", u"GAME_SNAKE", u""},
        {0x100F, u"FUNC_LIST", u"OFF", u""},
        {0x1100, u"FUNC_LIST", u"LEFT_RIGHT", u""},
        {0x1106, u"FUNC_LIST", u"SUB_CROSS_MODE", u""},
        {0x110F, u"FUNC_LIST", u"KEY", u"Key"},
        {0x1110, u"FUNC_LIST", u"EMPTY", u""},
        {0x2000, u"FUNCTION", u"DISABLE", u""},
        {0x203C, u"FUNCTION", u"MEDIA_MY_COMPUTER", u""},
        {0x2064, u"FUNCTION", u"DPI_4", u""},
        {0x2100, u"FUNCTION", u"MACRO", u"Macro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::optional<SkinKey> key = FunctionDisplayKey(c.id);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->section, c.section);
        EXPECT_EQ(key->key, c.key);
        EXPECT_EQ(FunctionDisplayName(doc_, c.id), c.text);
    }
    // These ids sit below, between and after the mapped ones, such as 0x100B between 0x100A and
    // 0x100C; each has no key and so an empty name.
    for (uint32_t id : {0u, 0x0FFFu, 0x100Bu, 0x1010u, 0x1104u, 0x1105u, 0x1111u, 0x2018u, 0x2048u,
                        0x2069u, 0x2101u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(FunctionDisplayKey(id).has_value());
        EXPECT_EQ(FunctionDisplayName(doc_, id), u"");
    }
}

} // namespace
} // namespace lumetta
