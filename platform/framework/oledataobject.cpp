/*
 * Moves data between the program and the clipboard or a drag through Qt's QMimeData. The reading
 * class borrows a QMimeData and answers with copies, giving empty results while nothing is
 * attached. The writing class owns one QMimeData, collects formats in it and gives it away in
 * SetClipboard.
 */
#include "platform/framework/oledataobject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

bool COleDataObject::AttachClipboard()
{
    // Cleared first, so a failed attach leaves the object detached instead of pointing at earlier
    // data.
    data_ = nullptr;
    // The cast gives null both without an application and with a console-only one; the clipboard
    // needs a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    data_ = clipboard ? clipboard->mimeData() : nullptr;
    return data_ != nullptr;
}

bool COleDataObject::IsDataAvailable(const std::string& mimeType) const
{
    return data_ && data_->hasFormat(QString::fromStdString(mimeType));
}

std::optional<std::string> COleDataObject::GetData(const std::string& mimeType, size_t maxBytes) const
{
    if (!IsDataAvailable(mimeType))
        return std::nullopt;
    const QByteArray bytes = data_->data(QString::fromStdString(mimeType));
    // A format of exactly maxBytes passes: with a limit of 4, 4 bytes are returned and 5 give
    // nothing. A present but empty format gives an empty string, not nullopt.
    if (static_cast<size_t>(bytes.size()) > maxBytes)
        return std::nullopt;
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool COleDataObject::HasImage() const { return data_ && data_->hasImage(); }

QImage COleDataObject::GetImage() const
{
    if (!HasImage())
        return {};
    return qvariant_cast<QImage>(data_->imageData());
}

std::vector<std::string> COleDataObject::GetLocalFiles() const
{
    std::vector<std::string> paths;
    if (!data_ || !data_->hasUrls())
        return paths;
    // Other URLs, such as web links, are skipped, so the result can be shorter than the list or
    // empty.
    for (const QUrl& url : data_->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

COleDataSource::COleDataSource() : data_(std::make_unique<QMimeData>()) {}

COleDataSource::~COleDataSource() = default;

void COleDataSource::CacheData(const std::string& mimeType, const std::string& bytes)
{
    // The explicit size keeps zero bytes inside the data; caching the same type again replaces the
    // earlier bytes.
    data_->setData(QString::fromStdString(mimeType), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void COleDataSource::CacheImage(const QImage& image) { data_->setImageData(image); }

void COleDataSource::CacheLocalFiles(const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data_->setUrls(urls);
}

bool COleDataSource::SetClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::clipboard())
        return false;
    // The clipboard takes ownership, hence release(). A fresh QMimeData follows so that later
    // Cache calls still have an object to fill.
    QGuiApplication::clipboard()->setMimeData(data_.release());
    data_ = std::make_unique<QMimeData>();
    return true;
}
