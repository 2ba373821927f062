#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QMimeData;

// The data of the clipboard or of a drag, by MIME type. It only refers to
// the data, which lives as long as the clipboard keeps it or the drag lasts.
class COleDataObject {
public:
    // The system clipboard's data; false when there is none to read.
    bool AttachClipboard();
    void Attach(const QMimeData* data) { data_ = data; }
    void Release() { data_ = nullptr; }
    bool IsAttached() const { return data_ != nullptr; }

    bool IsDataAvailable(const std::string& mimeType) const;
    // The bytes of a format; nothing when it is absent or longer than maxBytes.
    std::optional<std::string> GetData(const std::string& mimeType, size_t maxBytes) const;
    bool HasImage() const;
    QImage GetImage() const;
    // The local files of a URL list (native UTF-8 paths).
    std::vector<std::string> GetLocalFiles() const;

private:
    const QMimeData* data_ = nullptr;
};

// Data offered on the clipboard: formats cached by MIME type, then handed
// over to the system clipboard, which owns them from then on.
class COleDataSource {
public:
    COleDataSource();
    ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    void CacheData(const std::string& mimeType, const std::string& bytes);
    void CacheImage(const QImage& image);
    void CacheLocalFiles(const std::vector<std::string>& paths);
    // False without a clipboard (no application); the data is then dropped.
    bool SetClipboard();
    const QMimeData* Data() const { return data_.get(); }

private:
    std::unique_ptr<QMimeData> data_;
};
