/*
 * Converts between a Storage tree and the bytes of a compound file, using libgsf for the container
 * format. Loading checks the bytes, opens them in memory and copies storages and streams
 * recursively into a scratch tree, which replaces the caller's only on success. Saving walks the
 * tree the other way into a memory sink, and the file variants add reading or atomically writing
 * the path. Failure is a false result, with a text if the caller passed somewhere to put it.
 */
#include "platform/persist/compoundfile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <mutex>

#include "platform/base/files.h"
#include "platform/persist/compoundfilecheck.h"

namespace {

// Bounds the recursion of ReadStorage. The root is depth 0, so 64 levels below it load and a 65th
// is refused.
constexpr int kMaxDepth = 64;

void InitGsf()
{
    // libgsf needs its setup before use; call_once keeps that to a single run even when threads
    // load and save together.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// Drops a GObject reference when the scope ends.
template <typename T>
struct Ref {
    // May be null, as the libgsf constructors return null on failure; callers test p before using
    // it. Copying is disabled because two holders would drop the same reference twice.
    T* p;
    explicit Ref(T* object) : p(object) {}
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

bool ReadStream(GsfInput* input, std::string* bytes)
{
    gsf_off_t size = gsf_input_size(input);
    if (size < 0)
        return false;
    bytes->clear();
    bytes->reserve(static_cast<size_t>(size));
    while (gsf_input_remaining(input) > 0) {
        // Reads in pieces of at most 65536 bytes: 150000 bytes come as 65536, 65536 and 18928.
        // With no buffer passed, libgsf returns its own memory, valid just until the next read,
        // hence the immediate append.
        size_t chunk = static_cast<size_t>(std::min<gsf_off_t>(gsf_input_remaining(input), 65536));
        const guint8* data = gsf_input_read(input, chunk, nullptr);
        if (!data)
            return false;
        bytes->append(reinterpret_cast<const char*>(data), chunk);
    }
    return bytes->size() == static_cast<size_t>(size);
}

bool ReadStorage(GsfInfile* infile, Storage* storage, int depth, std::string* error)
{
    if (depth > kMaxDepth) {
        SetError(error, "storages nested too deep");
        return false;
    }
    // A storage without a readable class id is no error; the target keeps the id it had.
    Storage::ClassId id{};
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile), id.data()))
        storage->SetClassId(id);
    int count = gsf_infile_num_children(infile);
    for (int i = 0; i < count; ++i) {
        Ref<GsfInput> child(gsf_infile_child_by_index(infile, i));
        const char* name = child.p ? gsf_input_name(child.p) : nullptr;
        if (!child.p || !name) {
            SetError(error, "unreadable directory entry");
            return false;
        }
        // The type test alone is not enough, since libgsf's compound file children are infiles
        // even when they are streams. A stream reports -1 children, an empty storage 0.
        bool isStorage = GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0;
        if (isStorage) {
            Storage* sub = storage->CreateSubStorage(name);
            if (!sub || !ReadStorage(GSF_INFILE(child.p), sub, depth + 1, error)) {
                // Sets a text just for the refused name; a failure deeper down has already left
                // its own.
                if (!sub)
                    SetError(error, std::string("bad or repeated name \"") + name + "\"");
                return false;
            }
        } else {
            std::string bytes;
            if (!ReadStream(child.p, &bytes)) {
                SetError(error, std::string("unreadable stream \"") + name + "\"");
                return false;
            }
            // Looks the name up first, so a second stream of the same name ends the load whatever
            // WriteStream does with an existing one.
            if (storage->Stream(name) || !storage->WriteStream(name, std::move(bytes))) {
                SetError(error, std::string("bad or repeated name \"") + name + "\"");
                return false;
            }
        }
    }
    return true;
}

bool WriteStorage(GsfOutfile* outfile, const Storage& storage, std::string* error)
{
    const Storage::ClassId& id = storage.GetClassId();
    // A value-initialised id counts as none and is not written.
    if (id != Storage::ClassId{} && !gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(outfile), id.data())) {
        SetError(error, "cannot set a class id");
        return false;
    }
    for (const std::string& name : storage.StreamNames()) {
        Ref<GsfOutput> child(gsf_outfile_new_child(outfile, name.c_str(), FALSE));
        const std::string* bytes = storage.Stream(name);
        // An empty stream skips the write but is still created and closed, so it appears in the
        // file.
        bool ok = child.p && (bytes->empty() ||
                              gsf_output_write(child.p, bytes->size(), reinterpret_cast<const guint8*>(bytes->data())));
        // The close comes before the test of ok, so the child is closed even when its write
        // failed.
        if (!child.p || !gsf_output_close(child.p) || !ok) {
            SetError(error, "cannot write stream \"" + name + "\"");
            return false;
        }
    }
    for (const std::string& name : storage.StorageNames()) {
        Ref<GsfOutput> child(gsf_outfile_new_child(outfile, name.c_str(), TRUE));
        if (!child.p) {
            SetError(error, "cannot create storage \"" + name + "\"");
            return false;
        }
        bool ok = WriteStorage(GSF_OUTFILE(child.p), *storage.SubStorage(name), error);
        // Closes in either case, but reports a failed close just when nothing below has failed,
        // which keeps the first message.
        if (!gsf_output_close(child.p) && ok) {
            SetError(error, "cannot write storage \"" + name + "\"");
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

bool LoadCompoundFileBytes(std::string_view bytes, Storage* root, std::string* error)
{
    // Runs before libgsf sees the bytes, so what it refuses never reaches the library.
    if (!CheckCompoundFile(bytes, error))
        return false;
    InitGsf();
    // FALSE means libgsf does not take over the buffer, so the caller's bytes must stay in place
    // until this function returns.
    Ref<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                             static_cast<gsf_off_t>(bytes.size()), FALSE));
    GError* gerror = nullptr;
    Ref<GsfInfile> infile(gsf_infile_msole_new(input.p, &gerror));
    if (!infile.p) {
        SetError(error, gerror && gerror->message ? gerror->message : "not a compound file");
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    // Filled apart from the caller's tree, so a read that fails midway leaves *root unchanged.
    Storage loaded;
    if (!ReadStorage(infile.p, &loaded, 0, error))
        return false;
    *root = std::move(loaded);
    return true;
}

bool LoadCompoundFile(const std::string& path, Storage* root, std::string* error)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        SetError(error, "cannot read the file");
        return false;
    }
    return LoadCompoundFileBytes(bytes, root, error);
}

bool SaveCompoundFileBytes(const Storage& root, std::string* bytes, std::string* error)
{
    InitGsf();
    Ref<GsfOutput> sink(gsf_output_memory_new());
    bool ok;
    {
        Ref<GsfOutfile> outfile(gsf_outfile_msole_new(sink.p));
        if (!outfile.p) {
            SetError(error, "cannot start a compound file");
            return false;
        }
        ok = WriteStorage(outfile.p, root, error);
        // Closing the root completes the container in the sink, so the bytes are not usable before
        // this succeeds.
        if (!gsf_output_close(GSF_OUTPUT(outfile.p)) && ok) {
            SetError(error, "cannot build the compound file");
            ok = false;
        }
    }
    if (!ok)
        return false;
    // The memory belongs to the sink, so it is copied out before the sink is released.
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.p));
    gsf_off_t size = gsf_output_size(sink.p);
    if (!data || size <= 0) {
        SetError(error, "cannot build the compound file");
        return false;
    }
    bytes->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    return true;
}

bool SaveCompoundFile(const std::string& path, const Storage& root, std::string* error)
{
    std::string bytes;
    // The whole file is built in memory first; if that fails, the path is not touched.
    if (!SaveCompoundFileBytes(root, &bytes, error))
        return false;
    if (!WriteFileAtomic(path, bytes)) {
        SetError(error, "cannot write the file");
        return false;
    }
    return true;
}
