// Where and why a settings file is not well formed, in the words a skin author needs to mend it.

#include "xml/pugixml/PugiReader.h"
#include "xml/Utf8.h"

#include <algorithm>
#include <cstring>

namespace xml::pugi_reader {

namespace {

constexpr std::size_t NONE = std::string::npos;

// An offset of pugixml's, or of a node, as a place in the text.
std::size_t Place(const std::string& text, std::ptrdiff_t offset) {
  return std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
}

// A name as a tag writes it, from `at` up to what cannot be part of it.
std::string NameAt(const std::string& text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && !IsXmlSpace(text[end]) && std::strchr("<>/=", text[end]) == nullptr) {
    ++end;
  }
  return text.substr(at, end - at);
}

// The name of the last tag that begins before `offset`, start or end tag alike.
std::string LastTagName(const std::string& text, std::size_t offset) {
  if (offset == 0) return {};
  const std::size_t open = text.rfind('<', offset - 1);
  if (open == NONE) return {};
  return NameAt(text, open + (text.compare(open, 2, "</") == 0 ? 2 : 1));
}

struct OpenElement {
  std::string name;
  std::size_t offset;
};

// The elements still open at `end`, outermost first. pugixml found the text well formed up to
// there, so markup is all a '<' can begin and quotes always pair.
std::vector<OpenElement> OpenElements(const std::string& text, std::size_t end) {
  std::vector<OpenElement> open;
  std::size_t at = 0;
  const auto skipPast = [&](const char* mark) {
    const std::size_t found = text.find(mark, at);
    at = found == NONE ? end : found + std::strlen(mark);
  };
  // Past the '>' that ends the markup at `at`, outside quotes and a declaration's brackets;
  // false when `end` comes first.
  const auto skipMarkup = [&] {
    char quote = 0;
    int brackets = 0;
    for (; at < end; ++at) {
      const char c = text[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        ++at;
        return true;
      }
    }
    return false;
  };
  while ((at = text.find('<', at)) < end) {
    if (text.compare(at, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (text.compare(at, 2, "<?") == 0) {
      skipPast("?>");
    } else if (text.compare(at, 2, "</") == 0) {
      if (!open.empty()) open.pop_back();
      skipPast(">");
    } else {
      const std::size_t start = at + 1;
      const bool declaration = text.compare(at, 2, "<!") == 0;
      if (!skipMarkup()) break;
      if (!declaration && text[at - 2] != '/') open.push_back({NameAt(text, start), start});
    }
  }
  return open;
}

}  // namespace

std::string ParsedText(const std::vector<char>& bytes, pugi::xml_encoding encoding) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::string text;
  switch (encoding) {
    case pugi::encoding_latin1:
      for (std::size_t i = 0; i < size; ++i) AppendUtf8(text, b[i]);
      return text;
    case pugi::encoding_utf16:
    case pugi::encoding_utf16_le:
    case pugi::encoding_utf16_be: {
      const bool big = encoding == pugi::encoding_utf16_be;
      const auto unit = [&](std::size_t i) -> char32_t {
        return big ? (char32_t{b[i]} << 8) | b[i + 1] : b[i] | (char32_t{b[i + 1]} << 8);
      };
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < size && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
          i += 2;
        }
        AppendUtf8(text, c);
      }
      return text;
    }
    case pugi::encoding_utf32:
    case pugi::encoding_utf32_le:
    case pugi::encoding_utf32_be: {
      const bool big = encoding == pugi::encoding_utf32_be;
      for (std::size_t i = 0; i + 3 < size; i += 4) {
        const char32_t c = big ? (char32_t{b[i]} << 24) | (char32_t{b[i + 1]} << 16) |
                                     (char32_t{b[i + 2]} << 8) | b[i + 3]
                               : b[i] | (char32_t{b[i + 1]} << 8) | (char32_t{b[i + 2]} << 16) |
                                     (char32_t{b[i + 3]} << 24);
        AppendUtf8(text, std::min<char32_t>(c, 0x10FFFF));
      }
      return text;
    }
    default: return std::string(bytes.begin(), bytes.end());
  }
}

Fault ParseFault(const std::string& text, const pugi::xml_parse_result& result) {
  const std::size_t at = Place(text, result.offset);
  Fault fault{static_cast<std::ptrdiff_t>(at), {}};
  switch (result.status) {
    case pugi::status_unrecognized_tag:
      fault.reason = "a < that begins no tag (write &lt; for the character itself)";
      break;
    case pugi::status_bad_pi:
      fault.reason = "an XML declaration or processing instruction not closed with ?>";
      break;
    case pugi::status_bad_comment: fault.reason = "a comment not closed with -->"; break;
    case pugi::status_bad_cdata: fault.reason = "a CDATA section not closed with ]]>"; break;
    case pugi::status_bad_doctype:
      fault.reason = "a document type declaration not closed with >";
      break;
    case pugi::status_bad_pcdata: fault.reason = "text cut off by the end of the file"; break;
    case pugi::status_bad_start_element:
      fault.reason = "start tag <" + LastTagName(text, at) + "> not closed with >";
      break;
    case pugi::status_bad_attribute:
      fault.reason =
          "an attribute of <" + LastTagName(text, at) + "> not written as name=\"value\"";
      break;
    case pugi::status_bad_end_element:
      fault.reason = "end tag </" + LastTagName(text, at) + "> not closed with >";
      break;
    case pugi::status_end_element_mismatch: {
      // At the name of the end tag that does not fit, or at the end of the file.
      const bool endTag = at >= 2 && text.compare(at - 2, 2, "</") == 0;
      const std::vector<OpenElement> open = OpenElements(text, endTag ? at - 2 : at);
      const std::string closing = "end tag </" + NameAt(text, at) + ">";
      if (open.empty()) {
        fault.reason = closing + " closes no element";
        break;
      }
      const Fault start{static_cast<std::ptrdiff_t>(open.back().offset), ""};
      const std::string opened =
          "<" + open.back().name + "> opened on line " + std::to_string(Locate(text, start).line);
      fault.reason = endTag ? closing + " does not match " + opened
                            : opened + " is not closed by the end of the file";
      break;
    }
    case pugi::status_no_document_element:
    case pugi::status_append_invalid_root: fault.reason = "the file holds no element"; break;
    default: fault.reason = result.description(); break;
  }
  return fault;
}

XmlLoadError Locate(const std::string& text, const Fault& fault) {
  XmlLoadError error;
  error.line = 1;
  error.column = 1;
  const std::size_t end = Place(text, fault.offset);
  // A byte order mark is no character of the first line.
  const std::size_t start =
      text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? std::min<std::size_t>(3, end) : 0;
  for (std::size_t i = start; i < end; ++i) {
    const char c = text[i];
    // CR LF, CR and LF each end a line, as XML reads them.
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++error.line;
      error.column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++error.column;
    }
  }
  error.reason = pugi::as_wide(fault.reason);
  return error;
}

}  // namespace xml::pugi_reader
