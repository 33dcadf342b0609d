/*
 * Writes pictures for a person to look at as PNG files, only when DRAVIK_SCREENSHOT_DIR is set.
 */
#include "support/Screenshots.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace support {

QString ScreenshotDir()
{
    const QString dir = qEnvironmentVariable("DRAVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return {};
    // Creates any missing parent folders too, on every call.
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void SaveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = ScreenshotDir();
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void SaveScreenshot(QWidget& widget, const QString& name)
{
    // The switch is checked first so that the widget is not grabbed when nothing will be saved.
    if (!ScreenshotDir().isEmpty())
        SaveScreenshot(widget.grab().toImage(), name);
}

} // namespace support
