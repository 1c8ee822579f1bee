// The JSON writer: layout and string escaping.
#include "json_writer.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A lone continuation byte (10xxxxxx) or 0xF8 and above gives 0. For
    // example, 0xE2 >> 4 is 0xE, so the length is 3.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid, so the caller never reads past
    // text.size().
    if (n == 0 || i + n > text.size())
        return 0;
    // Each following byte must be a continuation byte, 10xxxxxx.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

}  // namespace

std::string JsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            // A valid multi-byte sequence, or any printable byte, is copied as it is, n bytes at
            // once.
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

void JsonWriter::BeginValue()
{
    // A value that follows Key stays on the key's line, right after ": ".
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    // The outermost value starts the text with no separator.
    if (m_hasItems.empty())
        return;
    // Indentation is two spaces per open container, so a member of the top object gets 2 spaces
    // and a member nested one level deeper gets 4.
    m_text += m_hasItems.back() ? ",\n" : "\n";
    m_hasItems.back() = true;
    m_text.append(2 * m_hasItems.size(), ' ');
}

JsonWriter& JsonWriter::Key(const std::string& name)
{
    BeginValue();
    m_text += JsonQuoted(name) + ": ";
    m_bAfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::BeginObject()
{
    BeginValue();
    m_text += '{';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    BeginValue();
    m_text += '[';
    m_hasItems.push_back(false);
    return *this;
}

void JsonWriter::Close(char bracket)
{
    // Close must match an earlier BeginObject or BeginArray.
    bool bHadItems = m_hasItems.back();
    m_hasItems.pop_back();
    // A container that holds values closes on a new line at its parent's indent, while an empty
    // one stays {} or [].
    if (bHadItems) {
        m_text += '\n';
        m_text.append(2 * m_hasItems.size(), ' ');
    }
    m_text += bracket;
    if (m_hasItems.empty())
        m_text += '\n';
}

JsonWriter& JsonWriter::EndObject()
{
    Close('}');
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    Close(']');
    return *this;
}

JsonWriter& JsonWriter::String(const std::string& value)
{
    BeginValue();
    m_text += JsonQuoted(value);
    return *this;
}

JsonWriter& JsonWriter::Number(int64_t value)
{
    BeginValue();
    m_text += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool bValue)
{
    BeginValue();
    m_text += bValue ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    BeginValue();
    m_text += "null";
    return *this;
}
