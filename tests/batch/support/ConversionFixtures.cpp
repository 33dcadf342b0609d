#include "batch/support/ConversionFixtures.h"

#include <list>

#include <QDir>

#include "batch/CTolvaneDoc.h"
#include "batch/ConversionJob.h"
#include "common/StringHelpers.h"

namespace conversionfixtures {

std::unique_ptr<ConversionJob> DefaultJob()
{
    CTolvaneDoc doc;
    doc.OnNewDocument();
    return ConversionJob::Take(doc, QString(), false);
}

void WritePicture(Magick::Image image, const QString& path)
{
    image.depth(8);
    image.write(WideToAnsi(path));
}

Magick::Image PhotoLike(int w, int h)
{
    Magick::Image image;
    image.size(Magick::Geometry(w, h));
    image.read("gradient:#204080-#e0c090");
    std::list<Magick::Drawable> shapes;
    shapes.push_back(Magick::DrawableFillColor("#d03020"));
    shapes.push_back(Magick::DrawableCircle(w * 0.3, h * 0.4, w * 0.3 + h * 0.15, h * 0.4));
    shapes.push_back(Magick::DrawableFillColor("#208040"));
    shapes.push_back(Magick::DrawableRectangle(w * 0.55, h * 0.5, w * 0.85, h * 0.8));
    image.draw(shapes);
    image.addNoise(Magick::GaussianNoise);
    return image;
}

Magick::Image ReadBack(const QString& path)
{
    Magick::Image image;
    try {
        image.read(WideToAnsi(path));
    } catch (const Magick::Exception&) {
        return Magick::Image();
    }
    return image;
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace conversionfixtures
