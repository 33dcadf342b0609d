// Child process of the install test: prints, for each file named, the MIME
// type and its icon name as this process's MIME database (XDG_DATA_DIRS)
// sees them, one "name icon" line per file.
#include <cstdio>

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

int main(int argc, char** argv)
{
    const QMimeDatabase db;
    for (int i = 1; i < argc; ++i) {
        const QMimeType type = db.mimeTypeForFile(QString::fromLocal8Bit(argv[i]));
        std::printf("%s %s\n", qPrintable(type.name()), qPrintable(type.iconName()));
    }
    return 0;
}
