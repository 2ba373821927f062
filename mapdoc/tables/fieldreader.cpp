/*
 * Splits a private copy of the text from left to right; the numeric readers go through NextField,
 * so all three advance the same position.
 */
#include "mapdoc/tables/fieldreader.h"

#include "platform/base/numbers.h"

void CFieldReader::Reset(std::string_view text)
{
    m_text.assign(text);
    m_length = static_cast<int>(m_text.size());
    m_pos = 0;
}

// "a::b" gives "a", "" and "b". An empty result can thus be a field or the end of the text.
std::string CFieldReader::NextField()
{
    std::string field;
    while (m_pos < m_length) {
        const char c = m_text[m_pos];
        if (c == ':') {
            ++m_pos;
            break;
        }
        if (c == '\r' && m_pos + 1 < m_length && m_text[m_pos + 1] == '\n') {
            m_pos += 2;
            break;
        }
        field.push_back(c);
        ++m_pos;
    }
    return field;
}

int CFieldReader::NextInt()
{
    const std::string field = NextField();
    return field.empty() ? 0 : CAtoi(field);
}

double CFieldReader::NextDouble()
{
    const std::string field = NextField();
    return field.empty() ? 0.0 : CAtof(field);
}
