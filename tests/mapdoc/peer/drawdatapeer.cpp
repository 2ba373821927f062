// The other program instance of the clipboard tests: takes "Plenna Draw
// Data" as the clipboard would hand it over (the bytes of its MIME type),
// decodes it, describes each object on standard output and writes the
// objects again through the encoder.
//   drawdata_peer <bytes in> <bytes out>
#include <QCryptographicHash>
#include <QMimeData>
#include <cstdio>
#include <string>

#include "mapdoc/drawdata.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/drawoleobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/plennaprocntritem.h"
#include "platform/base/files.h"
#include "platform/framework/oledataobject.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::string bytes;
    if (!ReadWholeFile(argv[1], &bytes))
        return 2;
    QMimeData mime;
    mime.setData(QString::fromStdString(DrawDataMimeType()), QByteArray(bytes.data(), qsizetype(bytes.size())));
    COleDataObject data;
    data.Attach(&mime);
    const std::optional<std::string> got = data.GetData(DrawDataMimeType(), kDrawDataMaxBytes);
    CObjectList objects;
    if (!got || !DecodeDrawData(*got, nullptr, &objects)) {
        std::printf("refused\n");
        return 1;
    }
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        auto* obj = static_cast<CDrawObj*>(objects.GetNext(pos));
        std::printf("%s kind %d at %d %d %d %d", obj->GetRuntimeClass()->m_lpszClassName, obj->GetKind(),
                    obj->m_position.left, obj->m_position.top, obj->m_position.right, obj->m_position.bottom);
        if (auto* ole = dynamic_cast<CDrawOleObj*>(obj); ole && ole->m_pClientItem) {
            std::printf(" item type %d", ole->m_pClientItem->GetType());
            for (const std::string& name : ole->m_pClientItem->GetStorage().StreamNames()) {
                const std::string& s = *ole->m_pClientItem->GetStorage().Stream(name);
                std::printf(" %s:%s", name.c_str(),
                            QCryptographicHash::hash(QByteArray(s.data(), qsizetype(s.size())), QCryptographicHash::Md5)
                                .toHex()
                                .constData());
            }
        }
        std::printf("\n");
    }
    const bool written = WriteFileAtomic(argv[2], EncodeDrawData(objects));
    while (!objects.IsEmpty())
        static_cast<CDrawObj*>(objects.RemoveHead())->Remove();
    return written ? 0 : 2;
}
