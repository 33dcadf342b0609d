#pragma once

#include <QString>

class QImage;
class QWidget;

// The one opt-in switch for pictures a test writes for a person to look at:
// nothing is written anywhere unless DRAVIK_SCREENSHOT_DIR names a folder.
namespace support {

// The folder from DRAVIK_SCREENSHOT_DIR (created when missing); empty when
// the variable is unset, and then nothing is to be written.
QString ScreenshotDir();

// Saves the picture as <DRAVIK_SCREENSHOT_DIR>/<name>.png when the switch is
// on; does nothing otherwise.
void SaveScreenshot(const QImage& image, const QString& name);

// Saves a grab of the widget, as above.
void SaveScreenshot(QWidget& widget, const QString& name);

} // namespace support
