/*
 * Walks the sector chains and directory links of a compound file held in memory and stops at the
 * first broken rule. Checker::Run works in a fixed order, since later steps read what earlier ones
 * built: the header gives the sector size, the FAT gives the chains, and the tree walk marks the
 * entries whose streams are then measured. One shared map of claimed sectors makes a chain that
 * loops, or two chains that meet, fail at the second claim. Helpers report by throwing a Failure,
 * which CheckCompoundFile turns into false and a message.
 */
#include "platform/persist/compoundfilecheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDirEntrySize = 128;
// Sibling links count towards this as well as child links, so a long one-sided run of siblings
// reaches it too.
constexpr size_t kMaxTreeDepth = 1024;

struct Failure {
    const char* what;
};

// Little-endian read. The casts to uint8_t keep a byte above 0x7F from being sign-extended: FE FF
// gives 0xFFFE. The range is not checked here, so the caller must know that at + 1 lies inside b.
uint16_t U16(std::string_view b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t U32(std::string_view b, size_t at)
{
    return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

// Good for one Run, because the FAT and directory tables are appended to and not cleared first. It
// holds only a view, so the bytes must outlive it.
class Checker {
public:
    explicit Checker(std::string_view bytes) : b_(bytes) {}

    void Run()
    {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // 512 bytes cover every header field read below: the last of the 109 DIFAT entries ends at
        // 0x4C + 4 * 109 = 512.
        if (b_.size() < 512 || std::memcmp(b_.data(), signature, 8) != 0)
            throw Failure{"not a compound file"};
        uint16_t major = U16(b_, 0x1A);
        uint16_t shift = U16(b_, 0x1E);
        if (U16(b_, 0x1C) != 0xFFFE)
            throw Failure{"bad byte order mark"};
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            throw Failure{"bad version or sector size"};
        if (U16(b_, 0x20) != 6)
            throw Failure{"bad mini sector size"};
        if (U32(b_, 0x38) != 4096)
            throw Failure{"bad mini stream cut-off"};
        sectorSize_ = size_t{1} << shift;
        major_ = major;
        // The header fills a whole sector slot, 4096 bytes in version 4, so the 512-byte test
        // above is not enough. Without this one the subtraction below would wrap.
        if (b_.size() < sectorSize_)
            throw Failure{"truncated header"};
        // Rounds up, so a partial last sector counts. With 512-byte sectors a file of 1600 bytes
        // has 1088 after the header, which makes 3 sectors, the last holding 64 bytes. Code that
        // reads sector data must therefore still compare the end with the file size.
        sectorCount_ = (b_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;
        used_.assign(sectorCount_, false);

        ReadFat();
        std::vector<uint32_t> dir = Chain(U32(b_, 0x30), "directory");
        ReadDirectory(dir);
        ReadMiniFat();
        CheckTree();
        CheckStreams();
    }

private:
    // Sector 0 follows the header's slot, hence the + 1. Widening before adding keeps the sum from
    // wrapping at 32 bits.
    size_t SectorOffset(uint32_t sector) const { return (static_cast<size_t>(sector) + 1) * sectorSize_; }

    // A sector that exists in the file and no other chain has claimed.
    void Claim(uint32_t sector, const char* what)
    {
        if (sector > kMaxRegularSector || sector >= sectorCount_)
            throw Failure{what};
        if (used_[sector])
            throw Failure{"sector loop or sector used twice"};
        used_[sector] = true;
    }

    void ReadFat()
    {
        uint32_t fatSectors = U32(b_, 0x2C);
        uint32_t difatSector = U32(b_, 0x44);
        uint32_t difatCount = U32(b_, 0x48);
        // Bounds both counts by the file's real size before they drive loops and the reserve
        // below.
        if (fatSectors > sectorCount_ || difatCount > sectorCount_)
            throw Failure{"more FAT sectors than the file holds"};
        std::vector<uint32_t> fatList;
        for (size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
            fatList.push_back(U32(b_, 0x4C + 4 * i));
        // The last slot of a DIFAT sector links to the next one, so a 512-byte sector lists 127
        // FAT sectors, not 128.
        const size_t perDifat = sectorSize_ / 4 - 1;
        for (uint32_t n = 0; fatList.size() < fatSectors; ++n) {
            if (n >= difatCount || difatSector == kEndOfChain || difatSector == kFreeSector)
                throw Failure{"DIFAT ends early"};
            Claim(difatSector, "DIFAT sector out of range");
            size_t at = SectorOffset(difatSector);
            if (at + sectorSize_ > b_.size())
                throw Failure{"truncated DIFAT sector"};
            for (size_t i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
                fatList.push_back(U32(b_, at + 4 * i));
            difatSector = U32(b_, at + 4 * perDifat);
        }
        fat_.reserve(fatList.size() * (sectorSize_ / 4));
        // The order of the list matters: the FAT sector at position k describes sectors from k *
        // (sectorSize_ / 4) on.
        for (uint32_t sector : fatList) {
            Claim(sector, "FAT sector out of range");
            size_t at = SectorOffset(sector);
            if (at + sectorSize_ > b_.size())
                throw Failure{"truncated FAT sector"};
            for (size_t i = 0; i < sectorSize_ / 4; ++i)
                fat_.push_back(U32(b_, at + 4 * i));
        }
    }

    // Follows the FAT from start and returns the sectors in stream order. Claim refuses a second
    // visit, so the loop ends after at most sectorCount_ steps. A start of kEndOfChain gives an
    // empty chain, and callers must allow for that.
    std::vector<uint32_t> Chain(uint32_t start, const char* what)
    {
        std::vector<uint32_t> chain;
        for (uint32_t s = start; s != kEndOfChain;) {
            Claim(s, what);
            // The FAT may describe fewer sectors than the file holds, so passing Claim does not
            // prove that fat_[s] exists.
            if (s >= fat_.size())
                throw Failure{"sector beyond the FAT"};
            chain.push_back(s);
            s = fat_[s];
        }
        return chain;
    }

    void ReadDirectory(const std::vector<uint32_t>& chain)
    {
        if (chain.empty())
            throw Failure{"no directory"};
        for (uint32_t sector : chain) {
            size_t at = SectorOffset(sector);
            if (at + sectorSize_ > b_.size())
                throw Failure{"truncated directory sector"};
            // 128 divides both permitted sector sizes, so no entry straddles two sectors: 4 fit in
            // 512 bytes, 32 in 4096. An entry's index here is the id that the tree links use.
            for (size_t off = 0; off < sectorSize_; off += kDirEntrySize)
                entries_.push_back(ParseEntry(b_.substr(at + off, kDirEntrySize)));
        }
        if (entries_[0].type != 5)
            throw Failure{"first directory entry is not the root"};
    }

    struct Entry {
        uint8_t type = 0;
        uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
        uint32_t start = 0;
        uint64_t size = 0;
        bool reached = false;
    };

    Entry ParseEntry(std::string_view e) const
    {
        Entry entry;
        entry.type = static_cast<uint8_t>(e[0x42]);
        // An unused entry keeps the default fields and its other bytes are not judged. CheckTree
        // refuses any link that leads to one.
        if (entry.type == 0)
            return entry;
        if (entry.type != 1 && entry.type != 2 && entry.type != 5)
            throw Failure{"bad directory entry type"};
        uint16_t nameLength = U16(e, 0x40);
        if (nameLength > 64 || nameLength % 2 != 0)
            throw Failure{"bad directory entry name"};
        entry.left = U32(e, 0x44);
        entry.right = U32(e, 0x48);
        entry.child = U32(e, 0x4C);
        entry.start = U32(e, 0x74);
        // Version 3 files keep only 32 bits of size; the high half may be junk.
        entry.size = U32(e, 0x78);
        if (major_ == 4)
            entry.size |= static_cast<uint64_t>(U32(e, 0x7C)) << 32;
        return entry;
    }

    void ReadMiniFat()
    {
        uint32_t first = U32(b_, 0x3C);
        // Leaves miniFat_ empty, in which case CheckStreams refuses any reached, non-empty stream
        // below 4096 bytes that names a mini sector.
        if (first == kEndOfChain || U32(b_, 0x40) == 0)
            return;
        for (uint32_t sector : Chain(first, "mini FAT sector out of range")) {
            size_t at = SectorOffset(sector);
            if (at + sectorSize_ > b_.size())
                throw Failure{"truncated mini FAT sector"};
            for (size_t i = 0; i < sectorSize_ / 4; ++i)
                miniFat_.push_back(U32(b_, at + 4 * i));
        }
    }

    void NeedLength(size_t sectors, uint64_t size, size_t unit)
    {
        if (size > static_cast<uint64_t>(sectors) * unit)
            throw Failure{"stream shorter than its size"};
    }

    void CheckStreams()
    {
        // The root entry's own start and size describe the mini stream, the ordinary chain whose
        // bytes are cut into 64-byte mini sectors. It has to be measured first, as its size limits
        // the mini sector numbers: 640 bytes allow 0 to 9.
        const Entry& root = entries_[0];
        size_t miniSectors = 0;
        if (root.size > 0) {
            std::vector<uint32_t> chain = Chain(root.start, "mini stream sector out of range");
            NeedLength(chain.size(), root.size, sectorSize_);
            CheckLastSector(chain, root.size);
            miniSectors = static_cast<size_t>(root.size / 64);
        }
        std::vector<bool> miniUsed(miniSectors, false);
        for (const Entry& e : entries_) {
            // Entries that the tree walk did not reach are skipped, so CheckTree must have run
            // before this.
            if (e.type != 2 || !e.reached || e.size == 0)
                continue;
            if (e.size < 4096) {
                size_t count = 0;
                // Mini sectors have numbers of their own and so need their own used map. The range
                // test in the body runs before the loop step reads miniFat_[s].
                for (uint32_t s = e.start; s != kEndOfChain; s = miniFat_[s]) {
                    if (s >= miniSectors || s >= miniFat_.size())
                        throw Failure{"mini sector out of range"};
                    if (miniUsed[s])
                        throw Failure{"mini sector loop or used twice"};
                    miniUsed[s] = true;
                    ++count;
                }
                NeedLength(count, e.size, 64);
            } else {
                std::vector<uint32_t> chain = Chain(e.start, "stream sector out of range");
                // NeedLength must come before CheckLastSector, which indexes the chain by size and
                // relies on it being long enough.
                NeedLength(chain.size(), e.size, sectorSize_);
                CheckLastSector(chain, e.size);
            }
        }
    }

    // The bytes a stream takes from its last sector must be in the file.
    void CheckLastSector(const std::vector<uint32_t>& chain, uint64_t size)
    {
        // Needs size > 0. With 512-byte sectors, 5000 bytes give index 9 and 392 bytes in that
        // sector; 4608 bytes give index 8 and a full 512, which is why 1 is subtracted first.
        size_t index = static_cast<size_t>((size - 1) / sectorSize_);
        size_t inLast = static_cast<size_t>(size - static_cast<uint64_t>(index) * sectorSize_);
        for (size_t i = 0; i <= index; ++i) {
            size_t need = i == index ? inLast : sectorSize_;
            if (SectorOffset(chain[i]) + need > b_.size())
                throw Failure{"truncated stream"};
        }
    }

    // Uses a list of pending links instead of recursion, so a deep tree in the file cannot exhaust
    // the call stack. The reached flags serve both to detect loops and to tell CheckStreams which
    // entries count.
    void CheckTree()
    {
        struct Item {
            uint32_t id;
            size_t depth;
        };
        std::vector<Item> pending;
        entries_[0].reached = true;
        if (entries_[0].child != kNoStream)
            pending.push_back({entries_[0].child, 1});
        while (!pending.empty()) {
            Item item = pending.back();
            pending.pop_back();
            // The index test has to stand first, since the type tests read the entry. A link back
            // to the root is refused here by its type.
            if (item.id >= entries_.size() || entries_[item.id].type == 0 || entries_[item.id].type == 5)
                throw Failure{"directory link out of range"};
            if (item.depth > kMaxTreeDepth)
                throw Failure{"directory too deep"};
            Entry& e = entries_[item.id];
            if (e.reached)
                throw Failure{"directory loop"};
            e.reached = true;
            for (uint32_t next : {e.left, e.right})
                if (next != kNoStream)
                    pending.push_back({next, item.depth + 1});
            if (e.type == 1 && e.child != kNoStream)
                pending.push_back({e.child, item.depth + 1});
        }
    }

    std::string_view b_;
    size_t sectorSize_ = 512;
    uint16_t major_ = 3;
    size_t sectorCount_ = 0;
    std::vector<bool> used_;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::vector<Entry> entries_;
};

}  // namespace

bool CheckCompoundFile(std::string_view bytes, std::string* error)
{
    // Only Failure is caught, so an exception such as a failed allocation passes on to the caller.
    try {
        Checker(bytes).Run();
        return true;
    } catch (const Failure& f) {
        if (error)
            *error = f.what;
        return false;
    }
}
