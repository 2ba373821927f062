/*
 * Turns icons into lines of comma-separated text and back. Writing goes through IconTextRecord,
 * which quotes the coordinates and texts and folds the note onto one line. Reading takes a line
 * from the archive, and ParseIconTextRecord pulls the columns out in order with NextCsvField,
 * sharing one position in the line. A line may stop early: the text columns it lacks keep what the
 * icon already held. Group names met while reading can add entries to theGroupTable.
 */
#include "mapdoc/customtextfile.h"

#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/geodesy.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/persist/archive.h"
#include "platform/text/cp932.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string NoteForText(const std::string& note)
{
    std::string out;
    out.reserve(note.size());
    for (char c : note) {
        // Only the CR leaves a mark, so a note of A, CR, LF, B is written as A;;B and the record
        // stays on one line.
        if (c == '\r')
            out += ";;";
        else if (c != '\n')
            out += c;
    }
    return out;
}

std::string NoteFromText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Pairs are taken from the left: a;;;b gives a, CR LF, then ;b.
        if (text[i] == ';' && i + 1 < text.size() && text[i + 1] == ';') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int GroupOfField(const std::string& field)
{
    if (field[0] >= '0' && field[0] <= '9') {
        // A group number is its table entry less one, so with five entries the numbers 0 to 3 are
        // taken and 4 becomes 0.
        const int number = CAtoi(field);
        // A number that names no group of the table is the standard group.
        return number >= 0 && number < theGroupTable.GetCount() - 1 ? number : 0;
    }
    const int entry = theGroupTable.AddGroup(field, 1, CGroup::kAll);
    return entry >= CGroup::kStandardEntry ? entry - 1 : 0;
}

}  // namespace

const std::string& CustomTextHeader()
{
    return CP932("識別番号,経度,緯度,アイコン番号,グループ名称,アイコン表示,タイトル表示,表示方向,タイトル,テキスト,"
                 "注釈,関連ファイル,画像パス\r\n");
}

std::string DottedHundredths(int32_t v)
{
    // One degree is 360000 units and one minute 6000: 12345678 gives 34.17.36.78.
    return CFormat("%d.%d.%d.%02d", v / 360000, (v % 360000) / 6000, (v % 6000) / 100, v % 100);
}

std::string IconTextRecord(const CIconObj& icon)
{
    const std::string group = theGroupTable.GetName(theGroupTable.EntryOf(icon.m_group));
    std::string record = CFormat("%d,\"%s\",\"%s\",", static_cast<int32_t>(icon.m_id),
                                 DottedHundredths(icon.m_centre.x).c_str(), DottedHundredths(icon.m_centre.y).c_str());
    record += CFormat("%d,\"", icon.m_iconIndex) + group +
              CFormat("\",%c,%c,%d,", icon.m_showIcon ? 'T' : 'F', icon.m_showTitle ? 'T' : 'F', icon.m_titleSide);
    for (const std::string* text : {&icon.m_name, &icon.m_text})
        record += "\"" + *text + "\",";
    record += "\"" + NoteForText(icon.m_note) + "\",";
    record += "\"" + icon.m_relatedFile + "\",";
    record += "\"" + icon.m_imagePath + "\"\r\n";
    return record;
}

// For the line "a,b"x,9 the first call gives a,b and drops the x; the second gives 9 and leaves
// position at the line's length, so the third returns false. Two commas in a row give an empty
// field and true.
bool NextCsvField(std::string_view line, int* position, std::string* field)
{
    field->clear();
    const int size = static_cast<int>(line.size());
    int i = *position;
    if (i < 0 || i >= size)
        return false;
    while (i < size && IsBlank(line[i]))
        ++i;
    if (i < size && line[i] == '"') {
        const int start = ++i;
        // Scanning byte by byte works for CP932: a trail byte is 0x40 or above and can't equal a
        // quote or a comma.
        while (i < size && line[i] != '"')
            ++i;
        field->assign(line.substr(start, i - start));
        while (i < size && line[i] != ',')
            ++i;
    } else {
        const int start = i;
        while (i < size && line[i] != ',')
            ++i;
        field->assign(line.substr(start, i - start));
    }
    *position = i < size ? i + 1 : size;
    return true;
}

// Returns false only for an empty line; a line of blanks alone counts as one empty field and
// returns true.
bool ParseIconTextRecord(std::string_view line, CIconObj* icon)
{
    icon->m_flags &= ~uint16_t{0x01};
    icon->m_creationTick = TheClock().TickCount();
    int pos = 0;
    std::string field;
    if (!NextCsvField(line, &pos, &field))
        return false;
    if (!field.empty())
        icon->m_id = static_cast<uint32_t>(CAtoi(field));
    const CMapDocHost::NewInfoDefaults defaults = TheMapDocHost().GetNewInfoDefaults();
    icon->m_fontFace = defaults.face;
    icon->m_fontSize = defaults.size10;
    icon->m_textColor = defaults.color;
    icon->m_reservedA = icon->m_reservedB = icon->m_reservedC = 0;
    icon->m_reservedD = 15;
    icon->m_extentCache = CRect{};
    icon->m_kind = kDrawIcon;

    std::string x, y;
    if (!NextCsvField(line, &pos, &x) || !NextCsvField(line, &pos, &y))
        return true;
    const int32_t mx = ParseDottedCoord(x), my = ParseDottedCoord(y);
    icon->m_position.left = mx;
    icon->m_position.bottom = my;
    // Two zero coordinates end the reading here with true: m_centre and the later columns stay as
    // they were.
    if (mx == 0 && my == 0)
        return true;
    icon->m_centre = {mx, my};
    // Saturates, since adding 100 near INT32_MAX would overflow a signed integer.
    const auto plus100 = [](int32_t v) { return v > INT32_MAX - 100 ? INT32_MAX : v + 100; };
    // A box of 100 by 100 units with the anchor at its left bottom corner; top is the larger
    // latitude.
    icon->m_position = CRect{mx, plus100(my), plus100(mx), my};

    if (!NextCsvField(line, &pos, &field))
        return true;
    if (!field.empty()) {
        const int number = CAtoi(field);
        icon->m_iconIndex = theIconLib.GetIcon(number) ? number : 0;
        icon->ResolveIcon();
    }
    if (!NextCsvField(line, &pos, &field))
        return true;
    if (!field.empty())
        icon->m_group = GroupOfField(field);
    // Anything but T or t, an empty column included, switches the flag off.
    for (int32_t* flag : {&icon->m_showIcon, &icon->m_showTitle}) {
        if (!NextCsvField(line, &pos, &field))
            return true;
        *flag = field == "T" || field == "t";
    }
    if (!NextCsvField(line, &pos, &field))
        return true;
    if (!field.empty())
        icon->m_titleSide = CAtoi(field);
    // Unlike the id, icon number, group and title side, an empty column is stored here and clears
    // the icon's text.
    for (std::string* text : {&icon->m_name, &icon->m_text}) {
        if (!NextCsvField(line, &pos, &field))
            return true;
        *text = field;
    }
    if (!NextCsvField(line, &pos, &field))
        return true;
    icon->m_note = NoteFromText(field);
    for (std::string* text : {&icon->m_relatedFile, &icon->m_imagePath}) {
        if (!NextCsvField(line, &pos, &field))
            return true;
        *text = field;
    }
    return true;
}

TextRecordRead ReadIconTextRecord(CArchive& ar, CIconObj* icon)
{
    std::string line;
    if (!ar.ReadString(line))
        return TextRecordRead::End;
    return ParseIconTextRecord(line, icon) ? TextRecordRead::Record : TextRecordRead::Empty;
}

// The icon's text record; here beside the file it belongs to.
bool CIconObj::SerializeText(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(IconTextRecord(*this));
        return true;
    }
    return ReadIconTextRecord(ar, this) == TextRecordRead::Record;
}
