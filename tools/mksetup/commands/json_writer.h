// JSON text for the commands' --json output: objects and arrays written in order, one member or
// element a line, strings escaped (bytes that are not UTF-8 become U+FFFD, so the text parses).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter {
public:
    // Members of an object take their name first: Key("size").Number(3).
    JsonWriter& Key(const std::string& name);
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& String(const std::string& value);
    JsonWriter& Number(int64_t value);
    JsonWriter& Bool(bool bValue);
    JsonWriter& Null();
    // The text written so far, ending in a line break once the outermost value is closed.
    const std::string& Text() const { return m_text; }

private:
    // Before a value: the comma and line break after the previous one, unless a key precedes it.
    void BeginValue();
    void Close(char bracket);

    std::string m_text;
    std::vector<bool> m_hasItems;  // per open object or array: whether it holds a value yet
    bool m_bAfterKey = false;
};

// The string as a JSON string literal, quotes included.
std::string JsonQuoted(const std::string& text);
