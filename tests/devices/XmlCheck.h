// XmlCheck: a small XML well-formedness checker for the device tests. It reads a document into
// a flat list of elements (name, attributes, parent), or reports the first fault it meets.
#ifndef DRAWING_TESTS_XMLCHECK_H
#define DRAWING_TESTS_XMLCHECK_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace DeviceTests {

// Elements refer to their parent by index, since pointers would dangle when the vector grows. For
// "<a>x<b>y</b>z</a>" the text of a is "xz" and that of b is "y".
struct XmlElement {
    std::string name;
    // Keys keep their prefix, as in "xlink:href"; the written order of attributes is not kept.
    std::map<std::string, std::string> attributes;
    /// Index of the parent in the list; -1 for the root.
    int parent = -1;
    /// Character data directly inside, entities resolved.
    std::string text;
};

/// Parses `document`. On success returns true and fills `elements` in document order; on the
/// first fault returns false with a description and the offset in `error`.
inline bool parseXml(const std::string& document,
                     std::vector<XmlElement>& elements,
                     std::string& error) {
    // After a fault the list holds the elements completed so far. The error string is written only
    // by a fault, so on success it keeps its old content.
    elements.clear();
    std::size_t at = 0;
    // A stack of indices into elements; its last entry is the innermost element still open.
    std::vector<int> open;
    bool rootSeen = false;
    // Returns false so that callers can report and leave in one statement. The offset is where
    // reading stopped, not always where the fault began.
    auto fault = [&](const std::string& what) {
        error = what + " at offset " + std::to_string(at);
        return false;
    };
    // Bytes from 0x80 up are accepted, so UTF-8 names pass without being decoded. The cast is
    // needed because char may be signed.
    auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':' || c == '-' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    // Moves past the name even when it is refused: "1a" is read whole and then rejected for its
    // first character.
    auto readName = [&](std::string& name) {
        const std::size_t start = at;
        while (at < document.size() && isNameChar(document[at])) {
            ++at;
        }
        name = document.substr(start, at - start);
        return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && name[0] != '-' &&
               name[0] != '.';
    };
    auto skipSpace = [&]() {
        while (at < document.size() && (document[at] == ' ' || document[at] == '\t' ||
                                        document[at] == '\n' || document[at] == '\r')) {
            ++at;
        }
    };
    // Character data or an attribute value up to `stop`, with entities resolved.
    auto readText = [&](char stop, std::string& out) {
        // Stops on the stop character without consuming it, or at the end of the document. Both
        // return true, so a caller that needs the closing character must check for it.
        while (at < document.size() && document[at] != stop) {
            const char c = document[at];
            // Reached only for attribute values, where XML forbids a raw '<'. For character data
            // '<' is the stop character and ends the loop first.
            if (c == '<') {
                return false;
            }
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                return false;
            }
            if (c == '&') {
                // A bare '&' is caught either way: no ';' follows, or the text up to it is not a
                // known entity. In "a & b;" the name would be " b".
                const std::size_t end = document.find(';', at);
                if (end == std::string::npos) {
                    return false;
                }
                const std::string entity = document.substr(at + 1, end - at - 1);
                if (entity == "amp") {
                    out += '&';
                } else if (entity == "lt") {
                    out += '<';
                } else if (entity == "gt") {
                    out += '>';
                } else if (entity == "quot") {
                    out += '"';
                } else if (entity == "apos") {
                    out += '\'';
                } else if (entity.size() > 1 && entity[0] == '#') {
                    // Numeric references are not decoded; "&#65;" gives '?', so a test cannot
                    // compare the character behind one.
                    out += '?';
                } else {
                    return false;
                }
                at = end + 1;
                continue;
            }
            out += c;
            ++at;
        }
        return true;
    };

    // The declaration is accepted only at offset 0. Later on, "<?" fails as a bad element name.
    if (document.compare(0, 5, "<?xml") == 0) {
        const std::size_t end = document.find("?>");
        if (end == std::string::npos) {
            return fault("unterminated declaration");
        }
        at = end + 2;
    }
    while (at < document.size()) {
        if (document[at] != '<') {
            std::string text;
            if (!readText('<', text)) {
                return fault("bad character data");
            }
            // White space may surround the root element, but other characters may not.
            if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos) {
                return fault("text outside the root");
            }
            if (!open.empty()) {
                // Appends, because child elements split a parent's text into several runs.
                elements[static_cast<std::size_t>(open.back())].text += text;
            }
            continue;
        }
        // Comments must be recognised before tags, since both begin with '<'. Other "<!" forms,
        // such as DOCTYPE and CDATA, are not supported and end as a bad element name.
        if (document.compare(at, 4, "<!--") == 0) {
            const std::size_t end = document.find("-->", at);
            if (end == std::string::npos) {
                return fault("unterminated comment");
            }
            at = end + 3;
            continue;
        }
        if (document.compare(at, 2, "</") == 0) {
            at += 2;
            std::string name;
            // The test for an empty stack must come before back(), which is undefined on an empty
            // vector.
            if (!readName(name) || open.empty() ||
                elements[static_cast<std::size_t>(open.back())].name != name) {
                return fault("mismatched end tag </" + name + ">");
            }
            skipSpace();
            if (at >= document.size() || document[at] != '>') {
                return fault("bad end tag");
            }
            ++at;
            open.pop_back();
            continue;
        }
        ++at;
        XmlElement element;
        if (!readName(element.name)) {
            return fault("bad element name");
        }
        if (open.empty()) {
            // Nothing is open but a root was already seen, as in "<a/><b/>".
            if (rootSeen) {
                return fault("second root element");
            }
            rootSeen = true;
        }
        element.parent = open.empty() ? -1 : open.back();
        bool selfClosing = false;
        for (;;) {
            // Remembers the position so that the check below can tell whether any space was
            // skipped; a="1"b="2" is refused this way.
            const std::size_t before = at;
            skipSpace();
            if (at >= document.size()) {
                return fault("unterminated tag");
            }
            if (document.compare(at, 2, "/>") == 0) {
                at += 2;
                selfClosing = true;
                break;
            }
            if (document[at] == '>') {
                ++at;
                break;
            }
            if (at == before) {
                return fault("attributes need white space between them");
            }
            std::string name;
            if (!readName(name)) {
                return fault("bad attribute name");
            }
            skipSpace();
            if (at >= document.size() || document[at] != '=') {
                return fault("attribute without value");
            }
            ++at;
            skipSpace();
            if (at >= document.size() || (document[at] != '"' && document[at] != '\'')) {
                return fault("unquoted attribute value");
            }
            const char quote = document[at++];
            std::string value;
            // readText also succeeds at the end of the document, so the second condition catches a
            // value whose quote is never closed.
            if (!readText(quote, value) || at >= document.size()) {
                return fault("bad attribute value");
            }
            ++at;
            // emplace leaves an existing entry alone and reports false, which reveals the repeated
            // name.
            if (!element.attributes.emplace(name, value).second) {
                return fault("repeated attribute " + name);
            }
        }
        // Added once the start tag is complete and before any child is read, so a parent has a
        // lower index than its children.
        elements.push_back(element);
        if (!selfClosing) {
            open.push_back(static_cast<int>(elements.size() - 1));
        }
    }
    if (!open.empty()) {
        return fault("unclosed element <" + elements[static_cast<std::size_t>(open.back())].name +
                     ">");
    }
    // Reached by input that holds nothing but white space, comments or a declaration.
    if (!rootSeen) {
        return fault("no root element");
    }
    return true;
}

/// The number of elements named `name`.
inline int countElements(const std::vector<XmlElement>& elements, const std::string& name) {
    int count = 0;
    for (const XmlElement& e : elements) {
        count += e.name == name ? 1 : 0;
    }
    return count;
}

}  // namespace DeviceTests

#endif  // DRAWING_TESTS_XMLCHECK_H
