// The frame definition text, read from a file as the frame lists read it.
#include <QDir>
#include <QFile>

#include "FuzzSupport.h"
#include "collage/FrameDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    QDir().mkpath(QStringLiteral("frame"));
    {
        QFile file(QStringLiteral("frame/fuzz.psi"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    FrameDefinition def;
    ReadFrameDefinition(def, "frame/fuzz.psi");
    return 0;
}
