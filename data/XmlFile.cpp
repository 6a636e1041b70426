/*
 * Reads an XML file whole into memory, refuses it if it holds a zero byte, parses it with
 * tinyxml2, and offers helpers that walk elements and read a child's text as a string or number.
 * ReadText fills the string and Load hands it to the document's Parse. Both report each failure
 * through diag and return kXmlLoadFailed or kXmlNoMemory, with 0 on success. Every child helper
 * accepts a null parent and then gives its fallback, so lookups can be chained without checks.
 * CheckVersion reads the root's version child and accepts only 4.0.0 or above.
 */
#include "data/XmlFile.h"

#include "data/Diagnostics.h"
#include "data/NumberText.h"
#include "data/ReadableFile.h"
#include "data/XmlReadResult.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace xmlfile {
namespace {

// The text is read in pieces of this size, each looked through for a zero byte before the next.
constexpr uint64_t kReadChunk = uint64_t(1) << 20;

char LowerAscii(char c)
{
  // Only ASCII A to Z change, so bytes of UTF-8 sequences pass through untouched.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int VersionPart(std::string_view text)
{
  // An absent part counts as 0, so "4" and "4.0.0" both reach 40000.
  return text.empty() ? 0 : numtext::ParseInt(text);
}

}  // namespace

int ReadText(const std::string& path, uint64_t largest, std::string& text)
{
  // The cap is clipped to the string's max_size, so the later resize and reserve calls stay within
  // what a string can hold.
  const readable::ReadableFile file = readable::Open(path, std::min<uint64_t>(largest, text.max_size()));
  if (!file.IsOpen()) {
    readable::ReportRefusal(path, file);
    return kXmlLoadFailed;
  }
  try {
    text.clear();
    for (uint64_t at = 0; at < file.size;) {
      // Room for the whole file is taken once its first piece has shown to be text.
      if (at == kReadChunk)
        text.reserve(size_t(file.size));
      const size_t start = text.size();
      // The last piece may be shorter: a 2.5 MiB file is read as 1 MiB, 1 MiB, then 0.5 MiB.
      text.resize(start + size_t(std::min<uint64_t>(kReadChunk, file.size - at)));
      const size_t chunk = text.size() - start;
      if (!readable::ReadAt(file.descriptor, text.data() + start, chunk, at)) {
        diag::ReportFileFailure(path, "cannot be read");
        return kXmlLoadFailed;
      }
      if (const void* zero = std::memchr(text.data() + start, 0, chunk)) {
        // Start equals the bytes already read, so the offset counts from the file's first byte: a
        // zero at index 10 of the second piece is byte 1048586.
        const size_t offset = start + size_t(static_cast<const char*>(zero) - (text.data() + start));
        diag::ReportFileFailure(path, "holds a zero byte at byte " + std::to_string(offset) + ": it is not an XML text");
        return kXmlLoadFailed;
      }
      at += chunk;
    }
  } catch (const std::bad_alloc&) {
    diag::ReportFileFailure(path, "out of memory");
    return kXmlNoMemory;
  }
  return 0;
}

int Load(XMLDocument& document, const std::string& path, uint64_t largest)
{
  std::string text;
  // ReadText's code is passed on unchanged, and the failure is already reported.
  if (const int read = ReadText(path, largest, text); read != 0)
    return read;
  try {
    // The length is given explicitly, so the text needs no terminating zero of its own.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
      diag::ReportFileFailure(path, document.ErrorStr());
      return kXmlLoadFailed;
    }
  } catch (const std::bad_alloc&) {
    diag::ReportFileFailure(path, "out of memory");
    return kXmlNoMemory;
  }
  return 0;
}

const XMLElement* FindRoot(const XMLDocument& document, const char* name)
{
  const XMLElement* root = document.FirstChildElement(name);
  if (!root)
    diag::Error(std::string("No ") + name + " tag");
  return root;
}

bool VersionPasses(std::string_view version)
{
  // "NA" is what ChildString returns for a missing version child, so such a file fails.
  if (version == "NA")
    return false;
  const size_t firstDot = version.find('.');
  const std::string_view major = version.substr(0, firstDot);
  std::string_view minor;
  std::string_view patch;
  if (firstDot != std::string_view::npos) {
    const std::string_view rest = version.substr(firstDot + 1);
    const size_t secondDot = rest.find('.');
    minor = rest.substr(0, secondDot);
    if (secondDot != std::string_view::npos)
      patch = rest.substr(secondDot + 1);
  }
  // 64 bits: every part may be as large as an int.
  const int64_t value =
      (int64_t(VersionPart(major)) * 100 + VersionPart(minor)) * 100 + VersionPart(patch);
  // "4.2.1" gives (4*100+2)*100+1 = 40201 and passes, while "3.99.99" gives 39999 and fails.
  return value >= 40000;
}

bool CheckVersion(const XMLElement& root, std::string& version)
{
  version = ChildString(&root, "version");
  if (VersionPasses(version))
    return true;
  diag::Error("XML version < 4.0.0");
  return false;
}

const XMLElement* Child(const XMLElement* parent, const char* name)
{
  return parent ? parent->FirstChildElement(name) : nullptr;
}

const XMLElement* Next(const XMLElement* element)
{
  // Only siblings with the same tag name are visited, so a loop stays within one kind of element.
  return element ? element->NextSiblingElement(element->Name()) : nullptr;
}

const char* ChildText(const XMLElement* parent, const char* name)
{
  const XMLElement* child = Child(parent, name);
  return child ? child->GetText() : nullptr;
}

std::string ChildString(const XMLElement* parent, const char* name)
{
  const char* text = ChildText(parent, name);
  // "NA" stands for a missing child, or one whose text tinyxml2 returns as null.
  return text ? std::string(text) : std::string("NA");
}

std::string ChildLowerCase(const XMLElement* parent, const char* name)
{
  const char* text = ChildText(parent, name);
  std::string lower = text ? text : "";
  for (char& c : lower)
    c = LowerAscii(c);
  return lower;
}

int ChildInt(const XMLElement* parent, const char* name, int fallback)
{
  const char* text = ChildText(parent, name);
  return text ? numtext::ParseInt(text) : fallback;
}

float ChildFloat(const XMLElement* parent, const char* name, float fallback)
{
  const char* text = ChildText(parent, name);
  // The text is parsed as a double and then narrowed to float.
  return text ? static_cast<float>(numtext::ParseDouble(text)) : fallback;
}

int ChildCount(const XMLElement* parent, const char* name)
{
  const int count = ChildInt(parent, name, 0);
  // A negative count in the file is treated as none.
  return count < 0 ? 0 : count;
}

}  // namespace xmlfile
