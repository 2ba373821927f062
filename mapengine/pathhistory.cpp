/*
 * Finds data files that are not where they were expected and remembers the folders where they
 * turned up. FindDataFile picks the CPathItem of a key, or makes one, and its Search tries a fixed
 * order of places before asking the user. CPathHistory owns its items, and m_bChanged tells Save
 * whether there is anything to write. Load and Save both go through CPathItem::Serialize, so its
 * reading and writing halves must change together. Keys are CP932 text while paths in memory are
 * UTF-8, so a key is converted before it joins a path.
 */
#include "mapengine/pathhistory.h"

#include "mapengine/enginewindows.h"
#include "platform/base/files.h"
#include "platform/base/mounts.h"
#include "platform/base/paths.h"
#include "platform/text/cp932.h"

#include <filesystem>
#include <sys/stat.h>

IMPLEMENT_SERIAL(CPathItem, CObject, 0)

CPathHistory thePathHistory;

namespace {

// The existing regular file that path names (ASCII case aside), or nothing.
std::optional<std::string> ExistingFile(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::optional<std::string> found = FindPathNoCase(path);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts; a folder of that name does
    // not.
    if (!found || stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return found;
}

std::string FullName(const std::string& path)
{
    std::error_code error;
    // Made absolute against the current folder, after which "." and ".." are resolved in the text
    // alone, without looking at the disk: "/data/a/../b.mix" becomes "/data/b.mix".
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The slash is kept because Search appends the file name directly to a remembered folder.
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension without its dot ("" when the name has none).
std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // A name whose last dot is its first character, such as ".mix", has no extension.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

}  // namespace

// Both default folders are relative, so they depend on the current folder at the time of a search.
void CPathItem::InitDefaults(const std::string& key)
{
    m_strKey = key;
    m_folders.RemoveAll();
    m_folders.Add("./" + Cp932ToUtf8(key) + "/");
    m_folders.Add("./");
}

int CPathItem::AddFolder(const std::string& folder)
{
    // The comparison is exact, so another spelling of the same folder gets an entry of its own.
    for (int i = 0; i < m_folders.GetSize(); ++i)
        if (m_folders[i] == folder)
            return i;
    return m_folders.Add(folder);
}

int CPathItem::ScanDrives(const std::string& fileName, std::string& path) const
{
    static const char* const kProductFolders[] = {"PLENNAPRO", "PlennaSys"};
    const std::string key = Cp932ToUtf8(m_strKey);
    // The mount table is read anew on each call, so a disc put in while Search waits for an answer
    // can be found on the next round. The path is written only on a hit.
    for (const MountEntry& mount : ReadMountTable()) {
        if (mount.kind != DriveKind::CdRom && mount.kind != DriveKind::Remote)
            continue;
        for (const char* product : kProductFolders) {
            const std::string candidate = JoinPath(JoinPath(JoinPath(mount.mountPoint, product), key), fileName);
            if (std::optional<std::string> found = ExistingFile(candidate)) {
                path = *found;
                return kDataFileFound;
            }
        }
    }
    return kDataFileNotFound;
}

// Tries, in order, the path as given, the program's folder for the key, the CD and network mounts,
// the remembered folders and finally the user. On success path holds the place found;
// kDataFileRemembered means that a remembered folder or the user's answer gave it, kDataFileFound
// that one of the earlier places did.
int CPathItem::Search(std::string& path, bool ask)
{
    const std::string fileName = NameOf(path);
    if (fileName.empty())
        return kDataFileNotFound;

    if (std::optional<std::string> found = ExistingFile(path)) {
        path = FullName(*found);
        AddFolder(FolderOf(path));
        return kDataFileFound;
    }
    const std::string inProgram = JoinPath(JoinPath(ProgramFolder(), Cp932ToUtf8(m_strKey)), fileName);
    if (std::optional<std::string> found = ExistingFile(inProgram)) {
        path = *found;
        return kDataFileFound;
    }

    const std::string ext = ExtensionOf(fileName);
    const std::string extCp932 = Utf8ToCp932(ext);
    // A file dialog filter: description, pattern and a closing pair of bars. The whole text is
    // CP932, so the extension is converted before it is put in.
    const std::string filter =
        m_strKey + CP932("ﾌｧｲﾙ(*.") + extCp932 + ")| *." + extCp932 + "||";
    for (;;) {
        if (ScanDrives(fileName, path) == kDataFileFound)
            return kDataFileFound;
        // A search that may not ask ends here, without looking into the remembered folders.
        if (!ask)
            return kDataFileNotFound;
        for (int i = 0; i < m_folders.GetSize(); ++i) {
            if (std::optional<std::string> found = ExistingFile(m_folders[i] + fileName)) {
                path = FullName(*found);
                return kDataFileRemembered;
            }
        }

        std::string location;
        const EngineWindows::SearchAnswer answer = TheEngineWindows().AskDataFileLocation(path, ext, filter, &location);
        if (answer == EngineWindows::SearchAnswer::Cancel)
            return kDataFileNotFound;
        if (answer == EngineWindows::SearchAnswer::Location) {
            if (std::optional<std::string> found = ExistingFile(location)) {
                path = FullName(*found);
                AddFolder(FolderOf(path));
                return kDataFileRemembered;
            }
        }
        // OK (the CD is in now), or a location that is not there: look again.
    }
}

void CPathItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strKey;
        // The count goes ahead of the folders because the reading half needs it to know how many
        // to take.
        ar << static_cast<uint32_t>(m_folders.GetSize());
        for (int i = 0; i < m_folders.GetSize(); ++i)
            ar << NativeToStoredPath(m_folders[i]);
        return;
    }
    uint32_t count = 0;
    ar >> m_strKey;
    ar >> count;
    ar.CheckAvailable(count, 1);  // each folder's length byte at least
    m_folders.RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        std::string stored;
        ar >> stored;
        m_folders.Add(StoredToNativePath(stored));
    }
}

CPathHistory::~CPathHistory() { RemoveAll(); }

// The list holds bare pointers, so each item is deleted as it leaves the list.
void CPathHistory::RemoveAll()
{
    while (!m_items.IsEmpty())
        delete m_items.RemoveHead();
}

std::string CPathHistory::HistoryFilePath() { return ResolvePathNoCase(JoinPath(ProgramFolder(), "History.dat")); }

const CPathItem* CPathHistory::Find(std::string_view key) const
{
    for (POSITION pos = m_items.GetHeadPosition(); pos;) {
        const auto* item = static_cast<const CPathItem*>(m_items.GetNext(pos));
        if (item->GetKey() == key)
            return item;
    }
    return nullptr;
}

bool CPathHistory::Load()
{
    RemoveAll();
    m_bChanged = 0;
    std::string bytes;
    // A history file that cannot be read means an empty history, and Load still succeeds.
    if (!ReadWholeFile(HistoryFilePath(), &bytes))
        return true;
    try {
        CArchive ar(CArchive::load, std::move(bytes));
        uint32_t count = 0;
        ar >> count;
        ar.CheckAvailable(count, 5);  // a key's length byte and a folder count each
        for (uint32_t i = 0; i < count; ++i) {
            auto* item = new CPathItem;
            // Listed before it is read: if Serialize throws, RemoveAll in the handler frees this
            // half-read item as well.
            m_items.AddTail(item);
            item->Serialize(ar);
        }
    } catch (const CArchiveException&) {
        RemoveAll();  // a damaged history is no history
    }
    return true;
}

bool CPathHistory::Save()
{
    if (!m_bChanged)
        return true;
    CArchive ar(CArchive::store);
    ar << static_cast<uint32_t>(m_items.GetCount());
    for (POSITION pos = m_items.GetHeadPosition(); pos;)
        static_cast<CPathItem*>(m_items.GetNext(pos))->Serialize(ar);
    if (!WriteFileAtomic(HistoryFilePath(), ar.Data()))
        return false;
    // Cleared only after the write has succeeded, so a failed save is tried again by the next
    // Save.
    m_bChanged = 0;
    return true;
}

int CPathHistory::FindDataFile(const std::string& key, std::string& path)
{
    CPathItem* item = nullptr;
    for (POSITION pos = m_items.GetHeadPosition(); pos && !item;) {
        auto* candidate = static_cast<CPathItem*>(m_items.GetNext(pos));
        if (candidate->GetKey() == key)
            item = candidate;
    }
    if (!item) {
        item = new CPathItem;
        item->InitDefaults(key);
        m_items.AddTail(item);
        // A new item counts as a change whatever its search finds.
        m_bChanged = 1;
        return item->Search(path, true);
    }
    // Searching with a copy lets the result be compared with the caller's path: an equal one was
    // found just where the caller said, and nothing needs updating.
    std::string copy = path;
    const int result = item->Search(copy, true);
    if (result != kDataFileNotFound && copy != path) {
        path = copy;
        if (result == kDataFileRemembered)
            m_bChanged = 1;
    }
    return result;
}
