#pragma once
#include <string>
#include <string_view>

// Reads a text of fields separated by ":" or CR LF, one field at a time. A
// lone CR or LF belongs to the field. Neither ":" nor CR nor LF can be the
// second byte of a CP932 character, so the text is scanned byte by byte.
class CFieldReader {
public:
    explicit CFieldReader(std::string_view text = {}) { Reset(text); }

    void Reset(std::string_view text);
    // The next field; empty at the end of the text.
    std::string NextField();
    // The next field as atoi and atof read it; 0 for an empty field.
    int NextInt();
    double NextDouble();

private:
    std::string m_text;
    int m_length = 0;
    int m_pos = 0;
};
