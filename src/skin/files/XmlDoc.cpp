/*
 * Reads a file whole (regular files only, capped in size) and decodes it to UTF-16. A separate
 * ParseText call splits the text into an element table of offsets into it. Element names, text and
 * attribute values are cut from the text on demand, using each record's start and tag lengths.
 * Navigation keeps a three-level cursor (parent, element, child) of element indexes. Every load
 * and parse clears the entry index and rewinds the cursor, since both hold indexes into the old
 * table.
 */
#include "skin/files/XmlDoc.h"

#include "platform/os/RegularFile.h"
#include "skin/files/CharacterReferences.h"
#include "skin/files/DecodedXml.h"
#include "skin/files/Utf16Text.h"
#include "skin/files/XmlParser.h"
#include "skin/files/XmlTokenizer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lumetta {
namespace {

// Offsets are 32-bit; a file may not decode to more units than that, and nothing the programs
// read comes anywhere near this.
constexpr size_t MaxFileBytes = size_t(1) << 30;
constexpr size_t MaxTextUnits = 0xFFFFFFF0u;

// Keeps only the first line of the system's error text, cut at the first CR or LF.
std::u16string SystemMessage(int error) {
    std::string message = std::error_code(error, std::generic_category()).message();
    return Utf8ToUtf16(message.substr(0, message.find_first_of("\r\n")));
}

// The whole file, or the errno that stopped the read. Only a regular file is read: a pipe or a
// device named like a skin document must not hang or feed the program.
int ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    os::RegularFile file = os::openRegularFile(path);
    // An empty descriptor means opening failed; its error code becomes the result.
    if (!file.fd) {
        return file.error.value();
    }
    // Checked before reserving, so a huge reported size never leads to a huge allocation.
    if (file.size > MaxFileBytes) {
        return EFBIG;
    }
    bytes.clear();
    bytes.reserve(static_cast<size_t>(file.size));
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(file.fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        // The cap is also enforced on the bytes actually read, so a file that grows after it was
        // opened still stops at MaxFileBytes.
        if (bytes.size() + static_cast<size_t>(got) > MaxFileBytes) {
            return EFBIG;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

bool EqualNames(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    return XmlNamesEqual(a, b, ignoreCase);
}

// Characters that may follow an element's name inside a longer query name; see NameMatches.
bool ContinuesName(char16_t c) {
    return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

uint32_t SkipSpace(std::u16string_view text, uint32_t p, uint32_t end) {
    while (p < end && IsXmlSpace(text[p])) {
        ++p;
    }
    return p;
}

} // namespace

// Parsing the empty text sets up the element table and the report of an empty document.
XmlDoc::XmlDoc() {
    ParseText();
}

// Uses the current flags as the caller's wishes, so FlagIgnoreCase carries over to the new load.
bool XmlDoc::LoadFromFile(const std::filesystem::path& path) {
    uint32_t flags = flags_;
    return LoadFromFile(path, flags);
}

bool XmlDoc::LoadFromFile(const std::filesystem::path& path, uint32_t& flags) {
    ClearForLoad(flags);
    // FlagReading is set only for the read itself and is cleared before either return.
    flags_ |= FlagReading;
    std::string bytes;
    int error = ReadWholeFile(path, bytes);
    flags_ &= ~FlagReading;
    if (error != 0) {
        loadReport_ = SystemMessage(error);
        flags = flags_;
        return false;
    }
    return LoadFromMemory(bytes, flags);
}

bool XmlDoc::LoadFromMemory(std::string_view bytes) {
    uint32_t flags = flags_;
    return LoadFromMemory(bytes, flags);
}

bool XmlDoc::LoadFromMemory(std::string_view bytes, uint32_t& flags) {
    ClearForLoad(flags);
    DecodedXml decoded;
    // Moving the cleared text into the decoder lets it reuse that string's buffer.
    decoded.text = std::move(text_);
    DecodeXmlBytes(bytes, decoded);
    text_ = std::move(decoded.text);
    loadReport_ = std::move(decoded.report);
    flags_ |= decoded.flags;
    flags = flags_;
    return true;
}

bool XmlDoc::SetText(std::u16string text) {
    text_ = std::move(text);
    loadReport_.clear();
    return ParseText();
}

// The report from loading stays in front of any parse problem, joined by a space, so both survive.
bool XmlDoc::ParseText() {
    std::u16string saved = std::move(loadReport_);
    XmlParseResult result;
    // Offsets are 32-bit, so an oversized text is not parsed at all: the table keeps only record
    // 0, marked ill-formed.
    if (text_.size() > MaxTextUnits) {
        table_.Clear();
        table_.Append();
        table_[0].levelFlags = ElementRecord::IllFormed;
        result.problem = u"Document too large";
    } else {
        result = ParseXmlElements(text_, (flags_ & FlagIgnoreCase) != 0, table_);
    }
    if (saved.empty() || result.problem.empty()) {
        loadReport_ = saved.empty() ? std::move(result.problem) : std::move(saved);
    } else {
        loadReport_ = std::move(saved) + u" " + result.problem;
    }
    // The index and the cursor hold element indexes of the old table, so both are reset.
    entries_.Clear();
    Rewind();
    return result.wellFormed;
}

void XmlDoc::Rewind() {
    parent_ = element_ = child_ = 0;
    SetNode(0);
}

std::u16string_view XmlDoc::ElementName(uint32_t index) const {
    if (index == 0 || index >= table_.Size()) {
        return {};
    }
    // start points at '<'; the name runs from the next unit to the first name delimiter.
    uint32_t start = table_[index].start + 1;
    uint32_t end = start;
    while (end < text_.size() && !IsXmlNameDelimiter(text_[end])) {
        ++end;
    }
    return std::u16string_view(text_).substr(start, end - start);
}

// Element BUTTON matches the queries "BUTTON", "BUTTON X=1" and "BUTTON[2]", but not "BUTTONS" (S
// does not continue a name) or "BUT" (shorter than the name). An empty query matches any element.
bool XmlDoc::NameMatches(uint32_t element, std::u16string_view name) const {
    if (name.empty()) {
        return true;
    }
    std::u16string_view own = ElementName(element);
    if (name.size() < own.size()) {
        return false;
    }
    bool ignoreCase = (flags_ & FlagIgnoreCase) != 0;
    if (!EqualNames(own, name.substr(0, own.size()), ignoreCase)) {
        return false;
    }
    return name.size() == own.size() || ContinuesName(name[own.size()]);
}

uint32_t XmlDoc::FindSibling(uint32_t first, std::u16string_view name) const {
    for (uint32_t i = first; i != 0; i = table_[i].nextSibling) {
        if (NameMatches(i, name)) {
            return i;
        }
    }
    return 0;
}

bool XmlDoc::SeekElement(std::u16string_view name) {
    // At the top level parent_ is 0, the document record, whose first child is the root.
    uint32_t first = element_ != 0 ? table_[element_].nextSibling : table_[parent_].firstChild;
    uint32_t found = FindSibling(first, name);
    // The node is reset on failure too, even though the position stays.
    SetNode(found);
    if (found == 0) {
        return false;
    }
    element_ = found;
    child_ = 0;
    return true;
}

bool XmlDoc::SeekChild(std::u16string_view name) {
    // With no current element, it first selects the first element of the current parent level.
    if (element_ == 0 && !SeekElement()) {
        return false;
    }
    uint32_t first = child_ != 0 ? table_[child_].nextSibling : table_[element_].firstChild;
    uint32_t found = FindSibling(first, name);
    SetNode(found);
    if (found == 0) {
        return false;
    }
    child_ = found;
    return true;
}

bool XmlDoc::EnterElement() {
    if (element_ == 0) {
        SetNode(0);
        return false;
    }
    // When there is no current child, element_ becomes 0, so the next SeekElement starts at the
    // first child of the entered element.
    parent_ = element_;
    element_ = child_;
    child_ = 0;
    SetNode(element_);
    return true;
}

uint32_t XmlDoc::FindChild(uint32_t parent, std::u16string_view name) const {
    if (parent >= table_.Size()) {
        return 0;
    }
    return FindSibling(table_[parent].firstChild, name);
}

std::u16string XmlDoc::ChildText() const {
    return ElementText(child_);
}

std::u16string XmlDoc::ChildAttribute(std::u16string_view name) const {
    return ElementAttribute(child_, name);
}

std::u16string XmlDoc::ElementText(uint32_t element) const {
    if (element == 0 || element >= table_.Size()) {
        return {};
    }
    const ElementRecord& record = table_[element];
    // Elements with child elements, and elements without an end tag (self-closing), have no text.
    if (record.firstChild != 0 || record.endTagLength == 0) {
        return {};
    }
    uint32_t begin = record.start + record.startTagLength;
    uint32_t end = record.start + record.length - record.endTagLength;
    std::u16string_view content = std::u16string_view(text_).substr(begin, end - begin);
    std::u16string out;
    if (content.find(u'<') == std::u16string_view::npos) {
        AppendDecodedText(content, out);
        return out;
    }
    XmlTokenizer tokenizer(text_, begin, end);
    XmlToken token;
    while (tokenizer.Next(token)) {
        std::u16string_view span = content.substr(token.start - begin, token.end - token.start);
        // Malformed pieces are kept as text rather than lost; every other token kind not handled
        // here is dropped.
        if (token.kind == XmlTokenKind::Text || token.kind == XmlTokenKind::Incorrect) {
            AppendDecodedText(span, out);
        } else if (token.kind == XmlTokenKind::CData) {
            // "<![CDATA[" ... "]]>", cut short when the opening was malformed.
            size_t open = std::min<size_t>(9, span.size() - 3);
            // Example: "<![CDATA[a<b]]>" has 15 units, so open is 9 and the 3 units a<b are kept.
            out.append(span.substr(open, span.size() - 3 - open));
        }
    }
    return out;
}

std::u16string XmlDoc::ElementAttribute(uint32_t element, std::u16string_view name) const {
    if (element == 0 || element >= table_.Size() || name.empty()) {
        return {};
    }
    const ElementRecord& record = table_[element];
    std::u16string_view text = text_;
    // Attributes start right after '<' and the element name; end stops before '>', and also before
    // '/' in a self-closing tag.
    uint32_t p = record.start + 1 + static_cast<uint32_t>(ElementName(element).size());
    uint32_t end = record.start + record.startTagLength - 1; // the '>'
    if (end > p && text[end - 1] == u'/') {
        --end;
    }
    bool ignoreCase = (flags_ & FlagIgnoreCase) != 0;
    while ((p = SkipSpace(text, p, end)) < end) {
        uint32_t nameStart = p;
        while (p < end && !IsXmlSpace(text[p]) && text[p] != u'=') {
            ++p;
        }
        std::u16string_view attribute = text.substr(nameStart, p - nameStart);
        p = SkipSpace(text, p, end);
        uint32_t valueStart = p;
        uint32_t valueEnd = p;
        // Without '=' the attribute has an empty value, so a matching name returns an empty
        // string, the same as an absent one.
        if (p < end && text[p] == u'=') {
            p = SkipSpace(text, p + 1, end);
            if (p < end && (text[p] == u'"' || text[p] == u'\'')) {
                char16_t quote = text[p];
                valueStart = ++p;
                // An unclosed quote takes the rest of the tag as the value.
                while (p < end && text[p] != quote) {
                    ++p;
                }
                valueEnd = p;
                p += p < end;
            } else {
                valueStart = p;
                while (p < end && !IsXmlSpace(text[p])) {
                    ++p;
                }
                valueEnd = p;
            }
        }
        // The first matching attribute wins: in <E A='x' B=y/>, asking for B gives y.
        if (EqualNames(attribute, name, ignoreCase)) {
            return DecodeCharacterReferences(text.substr(valueStart, valueEnd - valueStart));
        }
    }
    return {};
}

void XmlDoc::ClearForLoad(uint32_t flags) {
    // The encoding and reading bits describe a single load, so they are dropped before it; the
    // other flags the caller passes are kept.
    flags_ = flags & ~(FlagUtf16Le | FlagUtf8Bom | FlagUtf16Be | FlagReading);
    text_.clear();
    loadReport_.clear();
    table_.Clear();
    // Navigation reads record 0, the document level, when the parent is 0, so it exists even in an
    // empty table.
    table_.Append();
    entries_.Clear();
    Rewind();
}

void XmlDoc::SetNode(uint32_t element) {
    if (element == 0) {
        nodeKind_ = NodeNone;
        nodeOffset_ = nodeLength_ = 0;
        return;
    }
    nodeKind_ = NodeElement;
    nodeOffset_ = table_[element].start;
    nodeLength_ = table_[element].length;
}

} // namespace lumetta
